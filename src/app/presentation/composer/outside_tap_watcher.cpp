/*
 * Compares mouse presses and touch starts in the watched window with a group of items, and emits
 * tappedOutside when none of them is hit. The items are held as guarded pointers, so one destroyed
 * later simply stops counting.
 */
#include "presentation/composer/outside_tap_watcher.h"

#include <QMouseEvent>
#include <QTouchEvent>

namespace ostrel {

OutsideTapWatcher::OutsideTapWatcher(QObject *parent) : QObject(parent) {}

OutsideTapWatcher::~OutsideTapWatcher() = default;

void OutsideTapWatcher::setWindow(QWindow *window) {
    if (window_.setWindow(window))
        Q_EMIT windowChanged();
}

QVariantList OutsideTapWatcher::regions() const {
    QVariantList list;
    for (const QPointer<QQuickItem> &item : regions_) {
        if (item)
            list.append(QVariant::fromValue(item.data()));
    }
    return list;
}

void OutsideTapWatcher::setRegions(const QVariantList &regions) {
    regions_.clear();
    for (const QVariant &value : regions) {
        // Entries that are not QQuickItems are dropped, so regions() may return fewer than were
        // set.
        if (auto *item = qobject_cast<QQuickItem *>(value.value<QObject *>()))
            regions_.append(item);
    }
    Q_EMIT regionsChanged();
}

void OutsideTapWatcher::setEnabled(bool enabled) {
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    Q_EMIT enabledChanged();
}

bool OutsideTapWatcher::isOutside(QPointF scenePosition) const {
    for (const QPointer<QQuickItem> &item : regions_) {
        // contains expects the item's own coordinates, hence the mapping. Hidden items are passed
        // over, and with no regions at all every point is outside.
        if (item && item->isVisible() && item->contains(item->mapFromScene(scenePosition)))
            return false;
    }
    return true;
}

bool OutsideTapWatcher::eventFilter(QObject *watched, QEvent *event) {
    if (enabled_ && watched == window_.window() &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::TouchBegin)) {
        // Mouse and touch events both derive from QPointerEvent, so one cast serves both; only the
        // first point is tested.
        auto *pointer = static_cast<QPointerEvent *>(event);
        if (pointer->pointCount() > 0 && isOutside(pointer->point(0).scenePosition()))
            Q_EMIT tappedOutside();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace ostrel
