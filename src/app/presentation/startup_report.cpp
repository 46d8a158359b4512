#include "presentation/startup_report.h"

#include <QQuickWindow>
#include <QTextStream>

#include <utility>

namespace ostrel {

StartupReport::StartupReport(QQuickWindow *window, std::function<QString()> currentScreen, QObject *parent)
    : QObject(parent), window_(window), currentScreen_(std::move(currentScreen)) {
    // Queued when the scene graph renders on a thread of its own: the screen
    // is read on the thread that owns the root object.
    connect(window, &QQuickWindow::frameSwapped, this, &StartupReport::onFrameSwapped);
}

bool StartupReport::isRequested() {
    return qEnvironmentVariable("OSTREL_STARTUP_REPORT") == QLatin1String("1");
}

void StartupReport::onFrameSwapped() {
    const QString screen = currentScreen_();
    if (screen == u"booting" || reported_.contains(screen))
        return;
    reported_.insert(screen);
    QTextStream(stdout) << "[main] first frame: " << screen << Qt::endl;
}

} // namespace ostrel
