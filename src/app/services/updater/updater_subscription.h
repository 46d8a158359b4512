#pragma once

#include "services/updater/update_checker.h"

#include <QPointer>

#include <optional>

namespace ostrel {

// A listener registered with an update checker for as long as this lives
// (or until it is replaced); a checker that goes away first is simply
// forgotten.
class UpdaterSubscription {
public:
    UpdaterSubscription() = default;
    UpdaterSubscription(UpdateChecker &checker, UpdaterListener listener);
    ~UpdaterSubscription();

    UpdaterSubscription(UpdaterSubscription &&other) noexcept;
    UpdaterSubscription &operator=(UpdaterSubscription &&other) noexcept;
    UpdaterSubscription(const UpdaterSubscription &) = delete;
    UpdaterSubscription &operator=(const UpdaterSubscription &) = delete;

    UpdateChecker *checker() const { return checker_; }

private:
    void _cancel();

    QPointer<UpdateChecker> checker_;
    std::optional<UpdateChecker::ListenerId> id_;
};

} // namespace ostrel
