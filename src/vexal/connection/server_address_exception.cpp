/*
 * Builds the user-facing sentence for a rejected server address from the reason and the text that
 * was entered. The constructor passes that sentence to the base class and keeps the reason, so
 * callers can branch on it without parsing the message.
 */
#include "vexal/connection/server_address_exception.h"

namespace vexal {

namespace {

QString describe(ServerAddressException::Reason reason, const QString &text) {
    switch (reason) {
    case ServerAddressException::Reason::emptyHost:
        return QStringLiteral("The server address \"%1\" has no host name.").arg(text);
    case ServerAddressException::Reason::invalidPort:
        return QStringLiteral("The port in the server address \"%1\" must be a number from 1 to 65535.").arg(text);
    case ServerAddressException::Reason::malformedBrackets:
        return QStringLiteral("The server address \"%1\" is not written as [IPv6 address] or [IPv6 address]:port.")
            .arg(text);
    case ServerAddressException::Reason::invalidHost:
        return QStringLiteral("The server address \"%1\" has characters a host name cannot have.").arg(text);
    }
    // Reached only by a value outside the enumerators, since the switch returns for each of them.
    return QStringLiteral("The server address \"%1\" cannot be used.").arg(text);
}

} // namespace

ServerAddressException::ServerAddressException(Reason reason, const QString &text)
    : VexalException(describe(reason, text)), reason_(reason) {}

} // namespace vexal
