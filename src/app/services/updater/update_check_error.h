#pragma once

#include "services/updater/stack_trace.h"

#include <QString>

#include <stdexcept>

namespace ostrel {

// A failed update check: the feed could not be fetched, was refused, or could
// not be read. Remembers where it was thrown, for the log.
class UpdateCheckError : public std::runtime_error {
public:
    explicit UpdateCheckError(const QString &message)
        : std::runtime_error(message.toStdString()), stackTrace_(currentStackTrace()) {}

    QString message() const { return QString::fromStdString(what()); }
    const QString &stackTrace() const { return stackTrace_; }

private:
    QString stackTrace_;
};

} // namespace ostrel
