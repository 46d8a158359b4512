#pragma once

#include "presentation/window_event_filter.h"

#include "presentation/composer/composer_controller.h"
#include "presentation/shell/overlays.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QWindow>

class QKeyEvent;

namespace ostrel {

// Type-anywhere: a printable key pressed while nothing else takes text goes
// into the message field, over its selection, and the field takes the focus.
// Watches the window's key presses before any item sees them.
class GlobalKeyCatcher : public QObject {
    Q_OBJECT
    Q_PROPERTY(QWindow *window READ window WRITE setWindow NOTIFY windowChanged)
    Q_PROPERTY(QQuickItem *field READ field WRITE setField NOTIFY fieldChanged)
    Q_PROPERTY(ostrel::ComposerController *composer READ composer WRITE setComposer NOTIFY composerChanged)
    // The open dialogs and popups: none may be open for a key to be taken.
    Q_PROPERTY(ostrel::Overlays *overlays READ overlays WRITE setOverlays NOTIFY overlaysChanged)
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)

public:
    explicit GlobalKeyCatcher(QObject *parent = nullptr);
    ~GlobalKeyCatcher() override;

    QWindow *window() const { return window_.window(); }
    void setWindow(QWindow *window);
    QQuickItem *field() const { return field_; }
    void setField(QQuickItem *field);
    ComposerController *composer() const { return composer_; }
    void setComposer(ComposerController *composer);
    Overlays *overlays() const { return overlays_; }
    void setOverlays(Overlays *overlays);
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);

    // Whether the key event goes into the field; if so it is typed in.
    bool take(const QKeyEvent &event);

Q_SIGNALS:
    void windowChanged();
    void fieldChanged();
    void composerChanged();
    void overlaysChanged();
    void enabledChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool _otherFieldFocused() const;

    WindowEventFilter window_{this};
    QPointer<QQuickItem> field_;
    QPointer<ComposerController> composer_;
    QPointer<Overlays> overlays_;
    bool enabled_ = true;
};

} // namespace ostrel
