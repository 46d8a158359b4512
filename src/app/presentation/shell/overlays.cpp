/*
 * Keeps the stack of open overlays. An entry leaves through _forget() whether its overlay closes
 * or is destroyed, and countChanged is raised there and on a first push.
 */
#include "presentation/shell/overlays.h"

#include <QMetaObject>

namespace ostrel {

Overlays::Overlays(QObject *parent) : QObject(parent) {}

void Overlays::push(QObject *overlay) {
    if (!overlay)
        return;
    const bool known = stack_.removeAll(overlay) > 0;
    stack_.append(overlay);
    // An overlay pushed again is already connected and leaves the count unchanged.
    if (!known) {
        // A popup destroyed while open never reports that it closed.
        connect(overlay, &QObject::destroyed, this, [this, overlay] { _forget(overlay); });
        Q_EMIT countChanged();
    }
}

void Overlays::remove(QObject *overlay) {
    if (!overlay || !stack_.contains(overlay))
        return;
    disconnect(overlay, &QObject::destroyed, this, nullptr);
    _forget(overlay);
}

bool Overlays::closeTop() {
    if (stack_.isEmpty())
        return false;
    // Guarded because remove() emits countChanged, and a listener could delete the overlay before
    // close() is called.
    QPointer<QObject> overlay = stack_.last();
    remove(overlay);
    if (overlay)
        QMetaObject::invokeMethod(overlay, "close");
    return true;
}

void Overlays::_forget(QObject *overlay) {
    // Compared by address: `overlay` may be half destroyed already.
    const auto before = stack_.size();
    stack_.removeIf([overlay](const QPointer<QObject> &entry) {
        // Once destroyed is emitted the QPointer already reads null, so comparing addresses alone
        // would miss the entry.
        return entry.isNull() || entry.data() == overlay;
    });
    if (stack_.size() != before)
        Q_EMIT countChanged();
}

} // namespace ostrel
