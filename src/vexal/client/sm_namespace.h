#pragma once

#include <QString>

namespace vexal {

// XEP-0198 stream management.
inline const QString &smNamespace() {
    static const QString ns = QStringLiteral("urn:xmpp:sm:3");
    return ns;
}

} // namespace vexal
