#include "vexal/log/log.h"

#include "vexal/log/ansi_pen.h"

#include <chrono>
#include <cstdio>
#include <ctime>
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

// The local wall-clock time. localtime_r reads the zone once per process,
// where QTime::currentTime() checks the zone file on every call: too slow for
// a line per stanza.
QTime localTimeNow() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    return QTime(local.tm_hour, local.tm_min, local.tm_sec, int(millis));
}

void Log::write(const LogEvent &event) {
    if (!isEnabled(event.level))
        return;
    const QByteArray line = (formatLine(event, localTimeNow()) + u'\n').toUtf8();
    sink_(std::string_view(line.constData(), std::size_t(line.size())));
}

QString Log::formatLine(const LogEvent &event, const QTime &time) {
    char stamp[16];
    std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d.%03d", time.hour(), time.minute(), time.second(), time.msec());
    static const AnsiPen timePen(kTimeColour);
    static const AnsiPen levelPens[] = {AnsiPen(colourOf(LogLevel::Error)), AnsiPen(colourOf(LogLevel::Warning)),
                                        AnsiPen(colourOf(LogLevel::Info)), AnsiPen(colourOf(LogLevel::Debug))};
    return QStringLiteral("[Vexal] ") + timePen.write(QString::fromLatin1(stamp)) + u' ' +
           levelPens[int(event.level)].write(event.message);
}

} // namespace vexal
