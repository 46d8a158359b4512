#pragma once

#include "domain/xmpp_event.h"
#include "domain/state_stream_subscription.h"
#include "vexal/log/log.h"

#include <functional>
#include <memory>
#include <vector>

namespace ostrel {

// A broadcast of service events: every listener sees every event, repeats
// included (unlike a state stream, nothing equal to the last one is dropped).
// Delivery is synchronous, on the caller's thread.
class XmppEventStream {
public:
    using Listener = std::function<void(const XmppEvent &)>;

    XmppEventStream() : core_(std::make_shared<Core>()) {}
    XmppEventStream(const XmppEventStream &) = delete;
    XmppEventStream &operator=(const XmppEventStream &) = delete;

    [[nodiscard]] StateStreamSubscription listen(Listener listener) {
        auto entry = std::make_shared<Entry>(Entry{std::move(listener), true});
        core_->entries.push_back(entry);
        std::weak_ptr<Core> weakCore = core_;
        std::weak_ptr<Entry> weakEntry = entry;
        return StateStreamSubscription([weakCore, weakEntry] {
            if (auto entry = weakEntry.lock())
                entry->active = false;
            if (auto core = weakCore.lock())
                std::erase_if(core->entries, [](const auto &e) { return !e->active; });
        });
    }

    void add(const XmppEvent &event) {
        const auto core = core_; // a listener may destroy the stream
        const auto entries = core->entries;
        for (const auto &entry : entries) {
            if (!entry->active)
                continue;
            try {
                entry->listener(event);
            } catch (const std::exception &error) {
                vexal::Log::current().warning(QStringLiteral("[events] listener failed: ") + QString::fromUtf8(error.what()));
            } catch (...) {
                vexal::Log::current().warning(QStringLiteral("[events] listener failed"));
            }
        }
    }

private:
    struct Entry {
        Listener listener;
        bool active;
    };
    struct Core {
        std::vector<std::shared_ptr<Entry>> entries;
    };
    std::shared_ptr<Core> core_;
};

} // namespace ostrel
