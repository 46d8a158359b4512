/*
 * Ties together the window's close, the tray icon and the unread count: closing hides the window
 * while a tray icon is up, and ends the program otherwise. init creates the window control and the
 * tray, and setUnreadCount is ignored before it. preventClose_ decides what a close request does,
 * and quitting_ keeps quit and _onWindowClose from both ending the program.
 */
#include "presentation/desktop/desktop_integration.h"

#include "build_settings.h"

#include <QTextStream>

#include <algorithm>
#include <utility>

namespace ostrel {

namespace {

const QString kShowKey = QStringLiteral("show");
const QString kQuitKey = QStringLiteral("quit");

} // namespace

DesktopIntegration::DesktopIntegration(QObject *parent)
    : DesktopIntegration(DesktopBackends::platform(), BuildSettings::webName(), parent) {}

DesktopIntegration::DesktopIntegration(DesktopBackends backends, QString webName, QObject *parent)
    : QObject(parent), backends_(std::move(backends)), webName_(std::move(webName)) {}

DesktopIntegration::~DesktopIntegration() = default;

void DesktopIntegration::init(QWindow *window) {
    if (initialised_)
        return;
    // Set before anything can fail, so a second init does nothing even when the window could not
    // be driven.
    initialised_ = true;
    window_ = backends_.window ? backends_.window(window) : nullptr;
    if (!window_)
        return;
    preventClose_ = true;
    window_->watchClose([this] { return _onWindowClose(); });
    if (!_setUpTray()) {
        // Nothing could bring a hidden window back.
        preventClose_ = false;
    }
}

// True when the tray icon is up (even if its tooltip or menu failed).
bool DesktopIntegration::_setUpTray() {
    tray_ = backends_.tray ? backends_.tray() : nullptr;
    if (!tray_) {
        _log(QStringLiteral("[desktop] no tray: closing the window quits"));
        return false;
    }
    if (!tray_->setIcon()) {
        // A tray without an icon counts as no tray, so init lets the window close normally.
        tray_.reset();
        return false;
    }
    tray_->setListener(TrayListener{
        .itemChosen = [this](const QString &key) { _onTrayItem(key); },
        .activated = [this] { showWindow(); },
    });
    // A failed tooltip skips the menu. The icon still counts as up, because activating it shows
    // the window.
    const bool complete = tray_->setToolTip(trayToolTip(webName_, lastBadge_)) && tray_->setMenu(trayMenu());
    if (!complete)
        _log(QStringLiteral("[desktop] tray init failed"));
    return true;
}

// Returns whether the close may go ahead.
bool DesktopIntegration::_onWindowClose() {
    if (preventClose_) {
        // The app keeps running and connected; the tray brings the window back.
        window_->hide();
        return false;
    }
    // Quitting, or a desktop without a tray: the window closes and the program
    // ends with it.
    if (!quitting_) {
        // When quit closes the window, the flag is already set, so this handler does not end the
        // program a second time.
        quitting_ = true;
        if (backends_.endProgram)
            backends_.endProgram();
    }
    return true;
}

void DesktopIntegration::_onTrayItem(const QString &key) {
    if (key == kShowKey)
        showWindow();
    else if (key == kQuitKey)
        quit();
}

void DesktopIntegration::showWindow() {
    if (window_)
        window_->show();
}

bool DesktopIntegration::isWindowFocused() const {
    // Whatever is unknown counts as focused: no window control, no answer on visibility or none on
    // focus all give true. A window known to be hidden gives false.
    if (!window_)
        return true;
    const std::optional<bool> visible = window_->isVisible();
    if (!visible.has_value())
        return true;
    if (!*visible)
        return false;
    return window_->isFocused().value_or(true);
}

QCoro::Task<std::optional<bool>> DesktopIntegration::isVisibleAndFocused() {
    // Here a missing window control is reported as unknown, where isWindowFocused would say true.
    if (!window_)
        co_return std::nullopt;
    co_return isWindowFocused();
}

void DesktopIntegration::setUnreadCount(qint64 count) {
    if (!initialised_ || quitting_)
        return;
    // Compared after clamping, so a change that shows the same number touches no surface: with 0
    // shown, a count of -3 returns below.
    const int shown = clampCount(count);
    if (shown == lastBadge_)
        return;
    lastBadge_ = shown;
    // Failures leave the old count on that surface; the next change retries.
    if (backends_.launcher)
        backends_.launcher->setCount(shown);
    if (tray_) {
        tray_->setCount(shown);
        tray_->setToolTip(trayToolTip(webName_, shown));
    }
}

void DesktopIntegration::quit() {
    if (quitting_)
        return;
    quitting_ = true;
    if (tray_)
        tray_->destroy();
    // Must be cleared before close(), or _onWindowClose would hide the window and refuse to close
    // it.
    preventClose_ = false;
    if (window_)
        window_->close();
    if (backends_.endProgram)
        backends_.endProgram();
}

int DesktopIntegration::clampCount(qint64 count) {
    // Clamps the 64-bit value before narrowing it, since a huge count cast first could come out as
    // a wrong number.
    return static_cast<int>(std::clamp<qint64>(count, 0, kMaxShownCount));
}

QString DesktopIntegration::trayToolTip(const QString &webName, int count) {
    if (count <= 0)
        return webName;
    // A name of "Chat" with 3 gives "Chat — 3 unread"; 0 gives the bare name.
    return QStringLiteral("%1 — %2 unread").arg(webName).arg(count);
}

QList<TrayMenuItem> DesktopIntegration::trayMenu() {
    // _onTrayItem compares against these same keys, so an item added here needs a branch there.
    // The separator has no key.
    return {
        {.key = kShowKey, .type = TrayMenuItem::Type::normal, .label = QStringLiteral("Show Ostrel")},
        {.key = {}, .type = TrayMenuItem::Type::separator, .label = {}},
        {.key = kQuitKey, .type = TrayMenuItem::Type::normal, .label = QStringLiteral("Quit Ostrel")},
    };
}

void DesktopIntegration::_log(const QString &line) const {
    if (backends_.log)
        backends_.log(line);
    else
        QTextStream(stdout) << line << Qt::endl;
}

} // namespace ostrel
