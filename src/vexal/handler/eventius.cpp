/*
 * Keeps listeners by event name in a shared registry. Each subscription returns a closure that
 * holds the registry weakly, so it can outlive the bus without keeping it alive.
 */
#include "vexal/handler/eventius.h"

#include <algorithm>

namespace vexal {

Eventius::Eventius() : registry_(std::make_shared<Registry>()) {}

Eventius::Unsubscribe Eventius::on(const QString &name, Listener listener) {
    // Keys are not handed out again, so a repeated unsubscribe finds nothing to erase.
    const quint64 key = registry_->nextKey++;
    registry_->listeners[name].push_back({key, std::move(listener)});
    return [weak = std::weak_ptr<Registry>(registry_), name, key] {
        if (auto registry = weak.lock()) {
            auto found = registry->listeners.find(name);
            if (found != registry->listeners.end())
                std::erase_if(*found, [key](const Entry &entry) { return entry.key == key; });
        }
    };
}

void Eventius::emit(const QString &name, const std::any &data) {
    const auto found = registry_->listeners.constFind(name);
    if (found == registry_->listeners.constEnd())
        return;
    // A copy: listeners may subscribe or unsubscribe while being called.
    const std::vector<Entry> listeners = *found;
    // A listener removed during this round is still called; one added waits for the next emit.
    for (const auto &entry : listeners)
        entry.listener(data);
}

} // namespace vexal
