/*
 * Pairs a message with its level; Log uses LogLevel values as array indexes.
 */
#pragma once

#include <QString>

namespace vexal {

enum class LogLevel { Error, Warning, Info, Debug };

struct LogEvent {
    QString message;
    LogLevel level = LogLevel::Info;

    bool operator==(const LogEvent &) const = default;
};

} // namespace vexal
