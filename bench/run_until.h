#pragma once

#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

namespace bench {

// Runs the event loop until `done` holds, checked every `interval`; false
// when `limit` passes first.
// The loop sleeps between events: processEvents() with a time limit returns
// at once when nothing is pending, and a loop around it would spin a core
// that the measured client and the server need.
inline bool runUntil(const std::function<bool()> &done, std::chrono::milliseconds limit,
                     std::chrono::milliseconds interval = std::chrono::milliseconds(1)) {
    if (done())
        return true;
    QEventLoop loop;
    QTimer check;
    check.setInterval(interval);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    check.start();
    deadline.start(limit);
    loop.exec();
    return done();
}

} // namespace bench
