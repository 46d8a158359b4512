#pragma once

#include <QString>

#include <exception>
#include <string>

namespace vexal {

// Base of every exception the library raises at its edge.
class VexalException : public std::exception {
public:
    explicit VexalException(QString message);

    const QString &message() const noexcept { return message_; }

    // "Vexal Exception: " followed by the message; subclasses may add detail.
    virtual QString toString() const;

    const char *what() const noexcept override;

private:
    QString message_;
    mutable std::string what_;
};

} // namespace vexal
