#pragma once

#include "vexal/vexal_exception.h"

namespace vexal {

// A stanza-level failure, such as no answer to an IQ in time.
class StanzaException : public VexalException {
public:
    StanzaException(QString message, QString text, QString condition, QString type);

    const QString &text() const noexcept { return text_; }
    const QString &condition() const noexcept { return condition_; }
    const QString &type() const noexcept { return type_; }

    // message + ": Error Type: " + type + ", Condition: " + condition
    QString toString() const override;

    static StanzaException timeout(int seconds);

private:
    QString text_;
    QString condition_;
    QString type_;
};

} // namespace vexal
