#pragma once

#include <QList>
#include <QString>

#include <functional>

namespace ostrel {

// One entry of the tray icon's context menu. A separator has no key and no
// label.
struct TrayMenuItem {
    enum class Type { normal, separator };

    QString key;
    Type type = Type::normal;
    QString label;

    bool operator==(const TrayMenuItem &) const = default;
};

// What the tray tells its owner.
struct TrayListener {
    // A menu entry was chosen; gets its key.
    std::function<void(const QString &key)> itemChosen;
    // The icon itself was clicked.
    std::function<void()> activated;
};

// The icon in the desktop's tray (notification area). The Qt implementation
// is QtTrayControl; tests use a fake. Operations that can fail answer false.
class TrayControl {
public:
    virtual ~TrayControl() = default;

    // Sets the app's tray picture and shows the icon.
    virtual bool setIcon() = 0;
    virtual void setListener(TrayListener listener) = 0;
    virtual bool setToolTip(const QString &text) = 0;
    virtual bool setMenu(const QList<TrayMenuItem> &items) = 0;
    // Draws `count` (1..99) onto the icon; 0 shows the plain picture.
    virtual void setCount(int count) = 0;
    // Removes the icon from the tray; nothing shows it again.
    virtual void destroy() = 0;
};

} // namespace ostrel
