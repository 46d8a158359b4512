/*
 * Builds the empty `proceed` element in the TLS namespace; reading ignores the contents, as the
 * packet holds no fields.
 */
#include "vexal/client/tls_proceed.h"

#include "vexal/client/tls_namespace.h"
#include "vexal/stanza/vexal_utils.h"

namespace vexal {

TLSProceed TLSProceed::fromXml(const XmlElement &) { return {}; }

XmlElement TLSProceed::toXml() const { return VexalUtils::xmlElement(QStringLiteral("proceed"), {}, tlsNamespace()); }

} // namespace vexal
