#pragma once

#include "presentation/state_stream.h"
#include "domain/state_stream_subscription.h"

#include <QObject>

namespace ostrel {

// Turns a state stream into Qt signals, so a view model exposed to QML can
// re-read the controller's state when it changes. Delivery stops when the
// notifier is destroyed; it may outlive the stream.
class StateStreamNotifier : public QObject {
    Q_OBJECT
public:
    template <typename State>
    explicit StateStreamNotifier(StateStream<State> &stream, QObject *parent = nullptr) : QObject(parent) {
        subscription_ = stream.listen([this](const State &) { Q_EMIT stateChanged(); },
                                      [this] { Q_EMIT streamClosed(); });
    }

Q_SIGNALS:
    // The stream's current state was replaced (read it from the stream).
    void stateChanged();
    // The stream was closed; no further stateChanged follows.
    void streamClosed();

private:
    StateStreamSubscription subscription_;
};

} // namespace ostrel
