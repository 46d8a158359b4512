/*
 * Routes keys pressed in the watched window to the composer's field. The event filter hands
 * presses and releases to take, which gathers focus, overlay and recording state into a GlobalKey
 * and lets takesGlobalKey decide. A taken key goes to the composer's typeIn with the field's
 * current selection.
 */
#include "presentation/composer/global_key_catcher.h"

#include "presentation/chat/composer_rules.h"

#include <QKeyEvent>
#include <QQuickWindow>

namespace ostrel {

namespace {

// Text inputs of Qt Quick, told apart by class name: their classes are not
// public. Read-only ones take no typing.
bool isEditableText(const QQuickItem *item) {
    return item && (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit")) &&
           !item->property("readOnly").toBool();
}

} // namespace

GlobalKeyCatcher::GlobalKeyCatcher(QObject *parent) : QObject(parent) {}

GlobalKeyCatcher::~GlobalKeyCatcher() = default;

void GlobalKeyCatcher::setWindow(QWindow *window) {
    if (window_.setWindow(window))
        Q_EMIT windowChanged();
}

void GlobalKeyCatcher::setField(QQuickItem *field) {
    if (field == field_)
        return;
    field_ = field;
    Q_EMIT fieldChanged();
}

void GlobalKeyCatcher::setComposer(ComposerController *composer) {
    if (composer == composer_)
        return;
    composer_ = composer;
    Q_EMIT composerChanged();
}

void GlobalKeyCatcher::setOverlays(Overlays *overlays) {
    if (overlays == overlays_)
        return;
    overlays_ = overlays;
    Q_EMIT overlaysChanged();
}

void GlobalKeyCatcher::setEnabled(bool enabled) {
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    Q_EMIT enabledChanged();
}

bool GlobalKeyCatcher::take(const QKeyEvent &event) {
    if (!enabled_ || !composer_ || !field_)
        return false;
    GlobalKey key;
    key.text = event.text();
    // Auto-repeat also arrives as KeyPress, so only a release gives false here.
    key.pressOrRepeat = event.type() == QEvent::KeyPress;
    key.withModifier = event.modifiers() & (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier);
    key.fieldFocused = field_->hasActiveFocus();
    key.otherFieldFocused = _otherFieldFocused();
    // Overlays are optional, unlike the composer and the field: with none set, nothing counts as
    // open.
    key.overlayOpen = overlays_ && overlays_->count() > 0;
    key.recording = composer_->recording();
    if (!takesGlobalKey(key))
        return false;
    // The selection is read by property name because field_ is held as a plain QQuickItem.
    composer_->typeIn(key.text, field_->property("selectionStart").toInt(),
                      field_->property("selectionEnd").toInt());
    return true;
}

bool GlobalKeyCatcher::eventFilter(QObject *watched, QEvent *event) {
    // True stops the event here, so a taken key does not also reach the focused item; a refused
    // key goes on to the window as usual.
    if (watched == window_.window() && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease))
        return take(*static_cast<QKeyEvent *>(event));
    return QObject::eventFilter(watched, event);
}

bool GlobalKeyCatcher::_otherFieldFocused() const {
    const auto *quickWindow = qobject_cast<QQuickWindow *>(window_.window());
    const QQuickItem *focused = quickWindow ? quickWindow->activeFocusItem() : nullptr;
    // The composer's own field is left out, since take reports it separately as fieldFocused. With
    // no focused item the answer is false.
    return focused != field_ && isEditableText(focused);
}

} // namespace ostrel
