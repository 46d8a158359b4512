#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>

class QQuickWindow;

namespace ostrel {

// Writes "[main] first frame: SCREEN" on standard output when the window has
// drawn the first frame of each screen (login, shell). Start-up benchmarks
// wait for these lines; `OSTREL_STARTUP_REPORT=1` turns them on.
class StartupReport : public QObject {
    Q_OBJECT
public:
    // `currentScreen` names what the window shows at the moment ("booting",
    // "login", "shell").
    StartupReport(QQuickWindow *window, std::function<QString()> currentScreen, QObject *parent = nullptr);

    static bool isRequested();

private:
    void onFrameSwapped();

    QPointer<QQuickWindow> window_;
    std::function<QString()> currentScreen_;
    QSet<QString> reported_;
};

} // namespace ostrel
