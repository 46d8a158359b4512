#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>

#include <functional>
#include <vector>

class QQuickWindow;

namespace ostrel {

class OstrelApp;
class SampleUpdater;

// Writes a picture of every screen with sample data, so the screens can be
// looked at without signing in: `ostrel --gallery DIR`. Each scene puts the
// root into sample mode, sets the theme and the window size, asks the window
// to open a popup or dialog where the scene needs one, lets the animations
// settle and saves what the window shows as DIR/NN-name.png.
class ScreenGallery : public QObject {
    Q_OBJECT
public:
    ScreenGallery(QQuickWindow *window, OstrelApp &root, QString directory, QObject *parent = nullptr);

    // The offline updater the views listen to; scenes of the version badge
    // and the update offer make it report.
    void setSampleUpdater(SampleUpdater *updater) { updater_ = updater; }

    // Runs every scene, then emits finished (with false when a picture could
    // not be written).
    void start();

Q_SIGNALS:
    void finished(bool allSaved);

private:
    struct Scene {
        QString name;
        QSize size;
        bool dark = true;
        // What Main.qml's showForGallery opens: "" for the bare screen.
        QString overlay;
        std::function<void(OstrelApp &)> prepare;
        // What the updater reports once the screen is up; nothing when empty.
        std::function<void(SampleUpdater &)> report = {};
    };

    QCoro::Task<> run();
    static std::vector<Scene> scenes();

    QPointer<QQuickWindow> window_;
    OstrelApp &root_;
    QString directory_;
    SampleUpdater *updater_ = nullptr;
};

} // namespace ostrel
