#include "services/updater/update_checker.h"

#include <vector>

namespace ostrel {

UpdateChecker::ListenerId UpdateChecker::addListener(UpdaterListener listener) {
    const ListenerId id = nextId_++;
    listeners_.emplace(id, std::move(listener));
    return id;
}

void UpdateChecker::removeListener(ListenerId id) {
    listeners_.erase(id);
}

template <typename Member, typename... Args> void UpdateChecker::notify(Member member, const Args &...args) {
    // A listener may remove itself or another one (its owner closes) while
    // it is called: each is looked up again right before its call.
    std::vector<ListenerId> ids;
    ids.reserve(listeners_.size());
    for (const auto &entry : listeners_)
        ids.push_back(entry.first);
    for (const ListenerId id : ids) {
        const auto found = listeners_.find(id);
        if (found == listeners_.end())
            continue;
        // A copy: the call may remove the listener it belongs to.
        const auto callback = found->second.*member;
        if (callback)
            callback(args...);
    }
}

void UpdateChecker::notifyChecking() {
    notify(&UpdaterListener::checking);
}

void UpdateChecker::notifyUpdateFound(const AppcastItem &item) {
    notify(&UpdaterListener::updateFound, item);
}

void UpdateChecker::notifyUpToDate() {
    notify(&UpdaterListener::upToDate);
}

void UpdateChecker::notifyFailed(const QString &error) {
    notify(&UpdaterListener::failed, error);
}

} // namespace ostrel
