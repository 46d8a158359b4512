#pragma once

#include "services/updater/appcast.h"

#include <QString>

#include <functional>

namespace ostrel {

// What an update check reports, one callback an event; empty ones are skipped.
struct UpdaterListener {
    std::function<void()> checking;                         // a check has started
    std::function<void(const AppcastItem &)> updateFound;   // a newer release exists
    std::function<void()> upToDate;                         // nothing newer
    std::function<void(const QString &error)> failed;       // the check failed
};

} // namespace ostrel
