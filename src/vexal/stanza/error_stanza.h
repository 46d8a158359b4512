#pragma once

#include "vexal/stanza/stanza.h"

#include <QString>

#include <optional>

namespace vexal {

// The error child of an iq, message or presence.
class ErrorStanza : public Stanza {
public:
    std::optional<int> code;
    std::optional<QString> type;
    std::optional<QString> reason;
    std::optional<QString> text;

    // Throws VexalInternalException::invalidNode for another element, and
    // InvalidNumberError for a code that is not a number.
    static ErrorStanza fromXml(const XmlElement &element);

    XmlElement toXml() const override;
    QString name() const override { return QStringLiteral("error"); }

    bool operator==(const ErrorStanza &other) const {
        return code == other.code && type == other.type && reason == other.reason && text == other.text;
    }
};

} // namespace vexal
