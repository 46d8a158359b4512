#pragma once

#include <QObject>
#include <QRectF>
#include <QVariantMap>

class QQuickItem;

namespace ostrel {

// The placement rules of status_popup_placement.h for QML ("StatusPopupPlacement"):
// takes the anchor item, finds its box in the window and answers in window
// coordinates, which are those of the window's popup overlay.
class StatusPopupPlacement : public QObject {
    Q_OBJECT
    Q_PROPERTY(qreal hintWidth READ hintWidth CONSTANT)
public:
    using QObject::QObject;

    qreal hintWidth() const;

    // {left, bottom, maxHeight}; empty when the anchor has no box (none, not
    // shown, or not in a window), and then the popup is not opened.
    Q_INVOKABLE QVariantMap anchored(QQuickItem *anchor, qreal width) const;

    // The hint card's box; an empty rectangle when the anchor has no box.
    Q_INVOKABLE QRectF hint(QQuickItem *anchor, qreal cardHeight, qreal bottomInset = 0) const;
};

} // namespace ostrel
