#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class QQuickWindow;

namespace ostrel {

// Saves the first frame a window renders to an image file, then reports.
// A development aid: `ostrel --screenshot FILE` renders a screen and exits.
class WindowScreenshot : public QObject {
    Q_OBJECT
public:
    WindowScreenshot(QQuickWindow *window, QString path, QObject *parent = nullptr);

Q_SIGNALS:
    void finished(bool saved);

private:
    void capture();

    QPointer<QQuickWindow> window_;
    QString path_;
    QTimer fallback_;
    bool done_ = false;
};

} // namespace ostrel
