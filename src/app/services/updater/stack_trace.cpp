/*
 * Collects the stack as text and picks the most useful trace for a caught error. UpdateCheckError
 * calls currentStackTrace() when constructed, and stackTraceOf() prefers that stored trace.
 */
#include "services/updater/stack_trace.h"

#include "services/updater/update_check_error.h"

#include <QStringList>

#include <cstdlib>
#include <execinfo.h>
#include <memory>
#include <typeinfo>

namespace ostrel {

QString currentStackTrace() {
    constexpr int kMaxFrames = 48;
    void *frames[kMaxFrames];
    const int count = ::backtrace(frames, kMaxFrames);
    // backtrace_symbols() hands back one malloc'd block.
    const std::unique_ptr<char *, decltype(&std::free)> symbols(::backtrace_symbols(frames, count), &std::free);
    QStringList lines;
    // Frame 0 is this function.
    for (int i = 1; i < count; ++i)
        lines << (symbols ? QString::fromLocal8Bit(symbols.get()[i])
                          : QStringLiteral("0x") + QString::number(quintptr(frames[i]), 16));
    return lines.join(QLatin1Char('\n'));
}

QString stackTraceOf(std::exception_ptr error) {
    try {
        // Rethrowing is how the stored error's type is found. The UpdateCheckError handler must
        // precede its base class std::exception. The pointer must not be null.
        std::rethrow_exception(error);
    } catch (const UpdateCheckError &checkError) {
        return checkError.stackTrace();
    } catch (const std::exception &other) {
        return QString::fromLatin1(typeid(other).name()) + QLatin1Char('\n') + currentStackTrace();
    } catch (...) {
        return currentStackTrace();
    }
}

} // namespace ostrel
