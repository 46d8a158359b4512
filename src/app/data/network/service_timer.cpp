/*
 * Implements the service timer on a single-shot QTimer, holding the callback and its signal
 * connection until the timer fires or is cancelled.
 */
#include "data/network/service_timer.h"

#include <QTimer>

namespace ostrel {

namespace {

class EventLoopTimer : public ServiceTimer {
public:
    EventLoopTimer() { timer_.setSingleShot(true); }

    void start(std::chrono::milliseconds delay, std::function<void()> callback) override {
        // Removes the connection of an earlier start; otherwise connections would pile up on the
        // same timer.
        cancel();
        callback_ = std::move(callback);
        connection_ = QObject::connect(&timer_, &QTimer::timeout, [this] {
            // The callback may destroy this timer: take it out first.
            auto callback = std::exchange(callback_, {});
            // Must come before the callback runs: the callback may call start again, and a later
            // disconnect would cut that new connection.
            QObject::disconnect(connection_);
            if (callback)
                callback();
        });
        timer_.start(delay);
    }

    void cancel() override {
        timer_.stop();
        QObject::disconnect(connection_);
        callback_ = {};
    }

private:
    QTimer timer_;
    QMetaObject::Connection connection_;
    std::function<void()> callback_;
};

} // namespace

std::unique_ptr<ServiceTimer> makeEventLoopTimer() { return std::make_unique<EventLoopTimer>(); }

} // namespace ostrel
