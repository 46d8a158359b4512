/*
 * Looks the SASL namespace up once and returns that same string afterwards.
 */
#include "vexal/sasl/sasl_namespace.h"

#include "vexal/stanza/namespaces.h"

namespace vexal {

const QString &saslNamespace() {
    static const QString ns = Namespaces::get(QStringLiteral("SASL"));
    return ns;
}

} // namespace vexal
