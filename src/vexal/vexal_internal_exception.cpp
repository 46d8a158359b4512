/*
 * Formats protocol errors as a message with an optional code and suggestion, and offers ready-made
 * ones through static factories. The factories only return the exception, so the caller has to
 * throw it. Since the base class fills what() from the virtual toString, the code and suggestion
 * show up there too.
 */
#include "vexal/vexal_internal_exception.h"

namespace vexal {

VexalInternalException::VexalInternalException(QString message, QString code, QString suggestion)
    : VexalException(std::move(message)), code_(std::move(code)), suggestion_(std::move(suggestion)) {}

QString VexalInternalException::toString() const {
    // Starts from the bare message, so the base class's prefix is left out: message "M" with code
    // "C" and no suggestion gives "M [Code: C]".
    QString text = message();
    if (!code_.isEmpty())
        text += QStringLiteral(" [Code: ") + code_ + u']';
    if (!suggestion_.isEmpty())
        text += QStringLiteral("\nSuggestion: ") + suggestion_;
    return text;
}

VexalInternalException VexalInternalException::invalidXml() {
    return {QStringLiteral("Invalid XML - unable to parse XML document"), QStringLiteral("INVALID_XML"),
            QStringLiteral("Check that the XML is well-formed and matches expected XMPP format")};
}

VexalInternalException VexalInternalException::stanzaNotFound(const QString &name, const QString &tag) {
    return {QStringLiteral("Unable to find ") + name + QStringLiteral(" stanza for XML tag: ") + tag,
            QStringLiteral("STANZA_NOT_FOUND"),
            QStringLiteral("Verify the tag format and ensure the corresponding stanza handler is registered")};
}

VexalInternalException VexalInternalException::invalidNode(const QString &found, const QString &expected) {
    // The two-argument arg fills both markers in one pass, so a "%2" inside the found name stays
    // as text and is not replaced by the expected one.
    return {QStringLiteral("Invalid XML node: found \"%1\" but expected \"%2\"").arg(found, expected),
            QStringLiteral("INVALID_NODE"),
            QStringLiteral("Verify the XML structure matches the expected XMPP stanza format")};
}

VexalInternalException VexalInternalException::unknownNamespace(const QString &xmlns) {
    return {QStringLiteral("Unknown namespace \"%1\" while trying to parse element").arg(xmlns),
            QStringLiteral("UNKNOWN_NAMESPACE"),
            QStringLiteral("The namespace may require a plugin or XEP extension to be enabled")};
}

VexalInternalException VexalInternalException::unexpectedPacket(const QString &xmlns, const QString &element) {
    return {QStringLiteral("Unexpected XMPP packet: namespace \"%1\", element \"<%2>\"").arg(xmlns, element),
            QStringLiteral("UNEXPECTED_PACKET"),
            QStringLiteral("This may indicate a protocol mismatch or unsupported XEP extension")};
}

} // namespace vexal
