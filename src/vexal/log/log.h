#pragma once

#include "vexal/log/log_event.h"

#include <QString>
#include <QTime>

#include <array>
#include <concepts>
#include <functional>
#include <string_view>
#include <utility>

namespace vexal {

// The library's diagnostic log: one coloured, time-stamped line per event on
// standard output. Creating a Log makes it the process-wide logger that every
// part of the library writes to (the most recently created one wins).
class Log {
public:
    // Receives each finished line, line break included. A logger without a
    // sink writes nothing.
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

    // The same, with the text made only when the line will be written: for
    // lines on the data path, where formatting costs more than the work itself.
    template <std::invocable MakeText> void error(MakeText &&makeText) {
        writeLazily(LogLevel::Error, std::forward<MakeText>(makeText));
    }
    template <std::invocable MakeText> void warning(MakeText &&makeText) {
        writeLazily(LogLevel::Warning, std::forward<MakeText>(makeText));
    }
    template <std::invocable MakeText> void info(MakeText &&makeText) {
        writeLazily(LogLevel::Info, std::forward<MakeText>(makeText));
    }
    template <std::invocable MakeText> void debug(MakeText &&makeText) {
        writeLazily(LogLevel::Debug, std::forward<MakeText>(makeText));
    }

    // Every level is written unless turned off here. Lines of a level that is
    // off, or of any level when there is no sink, are dropped unformatted.
    void setEnabled(LogLevel level, bool enabled) noexcept { enabled_[std::size_t(level)] = enabled; }
    bool isEnabled(LogLevel level) const noexcept { return sink_ && enabled_[std::size_t(level)]; }

    // "[Vexal] " + coloured "HH:mm:ss.zzz" + " " + message coloured by level.
    static QString formatLine(const LogEvent &event, const QTime &time);

private:
    template <typename MakeText> void writeLazily(LogLevel level, MakeText &&makeText) {
        if (isEnabled(level))
            write({QString(std::forward<MakeText>(makeText)()), level});
    }

    Sink sink_;
    std::array<bool, 4> enabled_{true, true, true, true}; // by LogLevel
};

} // namespace vexal
