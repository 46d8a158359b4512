/*
 * Catches Escape on the watched window and runs it through the overlays, the handlers and the
 * active conversation. eventFilter() passes the first press to handle(), which stops at the first
 * link that acts. Handlers from C++ and from QML share one list and one token counter, so their
 * order of adding decides who is asked first.
 */
#include "presentation/shell/escape_chain.h"

#include "presentation/shell/overlays.h"

#include <QKeyEvent>

#include <ranges>

namespace ostrel {

EscapeChain::EscapeChain(QObject *parent) : QObject(parent) {}

EscapeChain::~EscapeChain() = default;

void EscapeChain::setOverlays(Overlays *overlays) {
    if (overlays == overlays_)
        return;
    overlays_ = overlays;
    Q_EMIT overlaysChanged();
}

void EscapeChain::setWindow(QWindow *window) {
    if (window_.setWindow(window))
        Q_EMIT windowChanged();
}

void EscapeChain::setHasActiveChat(bool active) {
    if (active == hasActiveChat_)
        return;
    hasActiveChat_ = active;
    Q_EMIT hasActiveChatChanged();
}

int EscapeChain::add(Handler handler) {
    const int token = nextToken_++;
    // The empty QJSValue is undefined, which no function strictly equals, so removing a QML
    // function leaves this entry alone.
    entries_.append({token, std::move(handler), QJSValue()});
    return token;
}

void EscapeChain::remove(int token) {
    entries_.removeIf([token](const Entry &entry) { return entry.token == token; });
}

void EscapeChain::add(const QJSValue &handler) {
    if (!handler.isCallable())
        return;
    // A function that returns nothing gives undefined, which converts to false and lets the chain
    // go on.
    entries_.append({nextToken_++, [handler]() mutable { return handler.call().toBool(); },
                     handler});
}

void EscapeChain::remove(const QJSValue &handler) {
    entries_.removeIf(
        [&handler](const Entry &entry) { return entry.function.strictlyEquals(handler); });
}

bool EscapeChain::handle() {
    if (overlays_ && overlays_->closeTop())
        return true;
    // A handler may add or remove handlers while it runs: walk a copy.
    const QList<Entry> entries = entries_;
    // With A added before B, B is asked first. A handler added during this walk waits for the next
    // press.
    for (const Entry &entry : std::views::reverse(entries)) {
        if (entry.handler())
            return true;
    }
    if (hasActiveChat_)
        Q_EMIT closeActiveChat();
    return true;
}

bool EscapeChain::eventFilter(QObject *watched, QEvent *event) {
    if (watched == window_.window() && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape) {
            // Held down, the key repeats; only the first press acts.
            if (!key->isAutoRepeat())
                handle();
            // Repeats are swallowed too, so a held Escape doesn't reach the items in the window.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace ostrel
