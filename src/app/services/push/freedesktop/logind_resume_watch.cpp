/*
 * Subscribes to logind's sleep signal on the given bus and reports each wake through resumed().
 */
#include "services/push/freedesktop/logind_resume_watch.h"

#include <utility>

namespace ostrel {

LogindResumeWatch::LogindResumeWatch(QDBusConnection systemBus, QObject *parent)
    : QObject(parent), bus_(std::move(systemBus)) {
    watching_ = bus_.isConnected() && bus_.connect(kService, kPath, kInterface, QStringLiteral("PrepareForSleep"),
                                                   this, SLOT(_onPrepareForSleep(bool)));
}

void LogindResumeWatch::_onPrepareForSleep(bool sleeping) {
    // The signal comes twice per sleep: true before it, false after waking.
    if (!sleeping)
        Q_EMIT resumed();
}

} // namespace ostrel
