#pragma once

#include "presentation/window_event_filter.h"

#include "presentation/shell/overlays.h"

#include <QJSValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWindow>

#include <functional>

namespace ostrel {

// What Escape does while the shell exists, in this order: close the top
// overlay; else ask the registered handlers, most recently added first,
// until one returns true; else close the active conversation. Every Escape
// press on the window counts as handled, whether or not anything closed;
// other keys pass untouched.
class EscapeChain : public QObject {
    Q_OBJECT
    Q_PROPERTY(ostrel::Overlays *overlays READ overlays WRITE setOverlays NOTIFY overlaysChanged)
    Q_PROPERTY(QWindow *window READ window WRITE setWindow NOTIFY windowChanged)
    Q_PROPERTY(bool hasActiveChat READ hasActiveChat WRITE setHasActiveChat NOTIFY
                   hasActiveChatChanged)

public:
    using Handler = std::function<bool()>;

    explicit EscapeChain(QObject *parent = nullptr);
    ~EscapeChain() override;

    Overlays *overlays() const { return overlays_; }
    void setOverlays(Overlays *overlays);
    // The window whose Escape presses the chain takes, before any item sees them.
    QWindow *window() const { return window_.window(); }
    void setWindow(QWindow *window);
    bool hasActiveChat() const { return hasActiveChat_; }
    void setHasActiveChat(bool active);

    // Returns a token for remove().
    int add(Handler handler);
    void remove(int token);
    // For the views: `handler` is a function returning true when it dismissed
    // something of its own. Removed by the same function value.
    Q_INVOKABLE void add(const QJSValue &handler);
    Q_INVOKABLE void remove(const QJSValue &handler);

    // Runs the chain once; always true (the key is consumed).
    Q_INVOKABLE bool handle();

Q_SIGNALS:
    // The last link: the shell closes the conversation (animated on phones).
    void closeActiveChat();
    void overlaysChanged();
    void windowChanged();
    void hasActiveChatChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Entry {
        int token;
        Handler handler;
        QJSValue function; // undefined for handlers added from C++
    };

    QPointer<Overlays> overlays_;
    WindowEventFilter window_{this};
    bool hasActiveChat_ = false;
    QList<Entry> entries_;
    int nextToken_ = 1;
};

} // namespace ostrel
