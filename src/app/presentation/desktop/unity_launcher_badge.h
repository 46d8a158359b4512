#pragma once

#include "ostrel/build_config.h"
#include "presentation/desktop/launcher_badge.h"

#include <QString>

namespace ostrel {

// The unread count on the app's launcher entry through the Unity launcher
// API: the D-Bus signal com.canonical.Unity.LauncherEntry.Update on the
// session bus, which docks and panels (Dash to Dock, Plasma's task manager,
// Plank and others) read for the entry of the desktop file `appUri` names.
class UnityLauncherBadge final : public LauncherBadge {
public:
    static inline const QString kInterface = QStringLiteral("com.canonical.Unity.LauncherEntry");
    static inline const QString kDefaultAppUri = QStringLiteral("application://") + QLatin1String(build_config::kAppId) + QStringLiteral(".desktop");

    explicit UnityLauncherBadge(QString appUri = kDefaultAppUri);

    bool setCount(qint64 count) override;

    // The object path the signal is sent from: one per app, derived from the
    // app URI the way the launcher API's own library does.
    static QString objectPath(const QString &appUri);

private:
    QString appUri_;
    QString path_;
};

} // namespace ostrel
