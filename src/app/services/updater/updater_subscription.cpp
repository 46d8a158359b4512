/*
 * Ties a listener's registration to an object's lifetime. Moving hands over the checker and id
 * together and empties the source, so just one subscription removes the listener.
 */
#include "services/updater/updater_subscription.h"

#include <utility>

namespace ostrel {

UpdaterSubscription::UpdaterSubscription(UpdateChecker &checker, UpdaterListener listener)
    : checker_(&checker), id_(checker.addListener(std::move(listener))) {}

UpdaterSubscription::~UpdaterSubscription() { _cancel(); }

UpdaterSubscription::UpdaterSubscription(UpdaterSubscription &&other) noexcept
    : checker_(std::exchange(other.checker_, nullptr)), id_(std::exchange(other.id_, std::nullopt)) {}

UpdaterSubscription &UpdaterSubscription::operator=(UpdaterSubscription &&other) noexcept {
    if (this != &other) {
        // The listener held so far is removed before the new one is taken over.
        _cancel();
        checker_ = std::exchange(other.checker_, nullptr);
        id_ = std::exchange(other.id_, std::nullopt);
    }
    return *this;
}

void UpdaterSubscription::_cancel() {
    // The QPointer is null once the checker is destroyed.
    if (checker_ && id_)
        checker_->removeListener(*id_);
    checker_ = nullptr;
    id_.reset();
}

} // namespace ostrel
