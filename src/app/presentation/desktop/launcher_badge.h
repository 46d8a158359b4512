#pragma once

#include <QtGlobal>

namespace ostrel {

// The unread count on the app's launcher (dock, task bar or panel entry).
// The Linux implementation is UnityLauncherBadge; tests use a fake.
class LauncherBadge {
public:
    virtual ~LauncherBadge() = default;
    // Shows `count`, or no count for 0. False when the desktop could not be told.
    virtual bool setCount(qint64 count) = 0;
};

} // namespace ostrel
