#include "vexal/log/log.h"

#include "vexal/log/ansi_pen.h"

#include <cstdio>
#include <mutex>
#include <vector>

namespace vexal {
namespace {

constexpr int kTimeColour = 9;

int colourOf(LogLevel level) {
    switch (level) {
    case LogLevel::Error:
        return 1;
    case LogLevel::Warning:
        return 208;
    case LogLevel::Info:
        return 10;
    case LogLevel::Debug:
        return 4;
    }
    return 202;
}

void writeToStdout(std::string_view line) {
    // One write per line so lines from different threads never interleave.
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

std::mutex &registryMutex() {
    static std::mutex mutex;
    return mutex;
}

// Live loggers in order of creation; the last one is the current one.
std::vector<Log *> &liveLoggers() {
    static std::vector<Log *> loggers;
    return loggers;
}

} // namespace

Log::Log() : Log(Sink(writeToStdout)) {}

Log::Log(Sink sink) : sink_(std::move(sink)) {
    std::lock_guard lock(registryMutex());
    liveLoggers().push_back(this);
}

Log::~Log() {
    std::lock_guard lock(registryMutex());
    // When the current logger goes away, the newest one still alive takes over.
    std::erase(liveLoggers(), this);
}

Log &Log::current() {
    {
        std::lock_guard lock(registryMutex());
        if (!liveLoggers().empty())
            return *liveLoggers().back();
    }
    static Log fallback;
    return current();
}

void Log::error(const QString &text) { write({text, LogLevel::Error}); }
void Log::warning(const QString &text) { write({text, LogLevel::Warning}); }
void Log::info(const QString &text) { write({text, LogLevel::Info}); }
void Log::debug(const QString &text) { write({text, LogLevel::Debug}); }

void Log::write(const LogEvent &event) {
    const QByteArray line = (formatLine(event, QTime::currentTime()) + u'\n').toUtf8();
    sink_(std::string_view(line.constData(), std::size_t(line.size())));
}

QString Log::formatLine(const LogEvent &event, const QTime &time) {
    const QString stamp = time.toString(QStringLiteral("HH:mm:ss.zzz"));
    return QStringLiteral("[Vexal] ") + AnsiPen(kTimeColour).write(stamp) + u' ' +
           AnsiPen(colourOf(event.level)).write(event.message);
}

} // namespace vexal
