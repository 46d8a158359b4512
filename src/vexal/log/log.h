#pragma once

#include "vexal/log/log_event.h"

#include <QString>
#include <QTime>

#include <functional>
#include <string_view>

namespace vexal {

// The library's diagnostic log: one coloured, time-stamped line per event on
// standard output. Creating a Log makes it the process-wide logger that every
// part of the library writes to (the most recently created one wins).
class Log {
public:
    // Receives each finished line, line break included.
    using Sink = std::function<void(std::string_view line)>;

    Log();
    explicit Log(Sink sink);
    ~Log();

    Log(const Log &) = delete;
    Log &operator=(const Log &) = delete;

    // The most recently created logger that is still alive, else a default
    // one writing to standard output.
    static Log &current();

    void error(const QString &text);
    void warning(const QString &text);
    void info(const QString &text);
    void debug(const QString &text);
    void write(const LogEvent &event);

    // "[Vexal] " + coloured "HH:mm:ss.zzz" + " " + message coloured by level.
    static QString formatLine(const LogEvent &event, const QTime &time);

private:
    Sink sink_;
};

} // namespace vexal
