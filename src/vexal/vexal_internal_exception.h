#pragma once

#include "vexal/vexal_exception.h"

namespace vexal {

// A failure to read the library's own protocol data, with a code and a hint.
class VexalInternalException : public VexalException {
public:
    VexalInternalException(QString message, QString code = {}, QString suggestion = {});

    const QString &code() const noexcept { return code_; }
    const QString &suggestion() const noexcept { return suggestion_; }

    // The message, then " [Code: CODE]" and "\nSuggestion: ..." when present.
    QString toString() const override;

    static VexalInternalException invalidXml();
    static VexalInternalException stanzaNotFound(const QString &name, const QString &tag);
    static VexalInternalException invalidNode(const QString &found, const QString &expected);
    static VexalInternalException unknownNamespace(const QString &xmlns);
    static VexalInternalException unexpectedPacket(const QString &xmlns, const QString &element);

private:
    QString code_;
    QString suggestion_;
};

} // namespace vexal
