#pragma once

#include "services/updater/update_checker.h"

namespace ostrel {

// An updater that never goes online: the screen gallery, the screenshot and
// the view tests use it. Its checks never answer; it reports only what it is
// told to.
class SampleUpdater : public UpdateChecker {
    Q_OBJECT
public:
    using UpdateChecker::UpdateChecker;

    // Counts the explicit checks; they stay unanswered.
    QCoro::Task<> checkNow() override;
    int checksRequested() const { return checksRequested_; }

    Q_INVOKABLE void reportChecking() { notifyChecking(); }
    void reportUpdateFound(const AppcastItem &item) { notifyUpdateFound(item); }
    // A release of this version, with https pages.
    Q_INVOKABLE void reportRelease(const QString &version);
    Q_INVOKABLE void reportUpToDate() { notifyUpToDate(); }
    Q_INVOKABLE void reportFailure(const QString &error) { notifyFailed(error); }

private:
    int checksRequested_ = 0;
};

} // namespace ostrel
