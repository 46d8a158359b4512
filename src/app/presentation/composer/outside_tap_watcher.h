#pragma once

#include "presentation/window_event_filter.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QVariantList>
#include <QWindow>

namespace ostrel {

// Tells when a press lands in the window outside every item of a group (the
// composer closes its plus menu then). Only watches: the press still goes
// wherever it was going.
class OutsideTapWatcher : public QObject {
    Q_OBJECT
    Q_PROPERTY(QWindow *window READ window WRITE setWindow NOTIFY windowChanged)
    // The items presses may land in without counting as outside.
    Q_PROPERTY(QVariantList regions READ regions WRITE setRegions NOTIFY regionsChanged)
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)

public:
    explicit OutsideTapWatcher(QObject *parent = nullptr);
    ~OutsideTapWatcher() override;

    QWindow *window() const { return window_.window(); }
    void setWindow(QWindow *window);
    QVariantList regions() const;
    void setRegions(const QVariantList &regions);
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);

    // Whether a press at this point of the window's scene is outside them all.
    bool isOutside(QPointF scenePosition) const;

Q_SIGNALS:
    void tappedOutside();
    void windowChanged();
    void regionsChanged();
    void enabledChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    WindowEventFilter window_{this};
    QList<QPointer<QQuickItem>> regions_;
    bool enabled_ = true;
};

} // namespace ostrel
