/*
 * Holds the one shared namespace string for building and checking TLS negotiation elements.
 */
#pragma once

#include <QString>

namespace vexal {

inline const QString &tlsNamespace() {
    static const QString ns = QStringLiteral("urn:ietf:params:xml:ns:xmpp-tls");
    return ns;
}

} // namespace vexal
