#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

namespace ostrel {

// The popups and dialogs open over the window, most recent last. Each one
// pushes itself when it opens and removes itself when it closes; Escape
// closes the top one first. One per QML engine (the "Overlays" singleton).
class Overlays : public QObject {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    explicit Overlays(QObject *parent = nullptr);

    int count() const { return static_cast<int>(stack_.size()); }
    QObject *top() const { return stack_.isEmpty() ? nullptr : stack_.last().data(); }

    // An overlay pushed again moves to the top.
    Q_INVOKABLE void push(QObject *overlay);
    Q_INVOKABLE void remove(QObject *overlay);
    // Takes the top overlay off the stack and calls its close(); false when
    // none is open. It leaves the stack at once, so a second Escape during
    // its closing animation reaches whatever lies below.
    Q_INVOKABLE bool closeTop();

Q_SIGNALS:
    void countChanged();

private:
    void _forget(QObject *overlay);

    QList<QPointer<QObject>> stack_;
};

} // namespace ostrel
