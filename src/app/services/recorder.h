#pragma once

#include <QCoro/QCoroTask>

#include <QString>

namespace ostrel {

// What the composer needs from a microphone recorder. Failures are thrown as
// RecorderError.
class Recorder {
public:
    virtual ~Recorder() = default;

    // Whether a microphone may be recorded from.
    virtual bool hasPermission() = 0;
    // Starts recording; the path of the file being written.
    virtual QCoro::Task<QString> start() = 0;
    // Ends the recording; the path of the finished file.
    virtual QCoro::Task<QString> stop() = 0;
    // Ends the recording and throws the file away; nothing when none runs.
    virtual QCoro::Task<> cancel() = 0;
};

} // namespace ostrel
