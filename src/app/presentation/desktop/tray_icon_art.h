#pragma once

#include <QIcon>
#include <QString>

namespace ostrel {

// The pictures of the tray icon.

// The app's tray picture among the resources.
inline const QString kTrayIconPath = QStringLiteral(":/assets/tray/tray_icon.png");

// The app's tray picture from `path`; a picture drawn here when that file
// cannot be read, so the tray never shows an empty icon.
QIcon trayIcon(const QString &path);

// The tray picture drawn here: the brand gradient in a circle with a ring.
QIcon fallbackTrayIcon();

// `base` with `count` drawn in a red badge at its top right corner, at each
// size a tray asks for; `base` itself for a count of 0 or less. Counts above
// 99 are drawn as 99.
QIcon trayIconWithCount(const QIcon &base, int count);

} // namespace ostrel
