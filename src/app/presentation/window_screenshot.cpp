/*
 * Captures a window once, on its first swapped frame or when the fallback timer fires, whichever
 * comes first. A flag makes later triggers return early, so finished is emitted a single time.
 */
#include "presentation/window_screenshot.h"

#include <QImage>
#include <QQuickWindow>
#include <QTextStream>

#include <chrono>

namespace ostrel {

using namespace std::chrono_literals;

WindowScreenshot::WindowScreenshot(QQuickWindow *window, QString path, QObject *parent)
    : QObject(parent), window_(window), path_(std::move(path)) {
    // The signal can come from the render thread; queued, the grab runs on this object's thread
    // after the frame.
    connect(window, &QQuickWindow::frameSwapped, this, &WindowScreenshot::capture, Qt::QueuedConnection);
    // Some platforms never swap a frame for a window nobody looks at; grabbing
    // renders one on demand.
    fallback_.setSingleShot(true);
    connect(&fallback_, &QTimer::timeout, this, &WindowScreenshot::capture);
    fallback_.start(3s);
}

void WindowScreenshot::capture() {
    if (done_)
        return;
    done_ = true;
    fallback_.stop();
    bool saved = false;
    // A window already destroyed counts as not saved, and finished(false) is still sent.
    if (window_) {
        const QImage image = window_->grabWindow();
        saved = !image.isNull() && image.save(path_);
    }
    if (!saved)
        QTextStream(stderr) << "[main] could not save a screenshot to " << path_ << '\n';
    Q_EMIT finished(saved);
}

} // namespace ostrel
