/*
 * Reads and writes the `starttls` element, with `required` expressed as the presence of a child
 * element.
 */
#include "vexal/client/start_tls.h"

#include "vexal/client/tls_namespace.h"
#include "vexal/stanza/vexal_utils.h"
#include "vexal/vexal_internal_exception.h"

namespace vexal {

StartTLS StartTLS::fromXml(const XmlElement &element) {
    // A missing namespace becomes an empty string and so fails the comparison; both name and
    // namespace must match.
    const QString ns = element.namespaceUri().value_or(QString());
    if (element.localName() != u"starttls" || ns != tlsNamespace())
        throw VexalInternalException::invalidNode(element.qualifiedName(), QStringLiteral("starttls"));
    StartTLS startTls;
    startTls.required = element.firstChild(u"required") != nullptr;
    return startTls;
}

XmlElement StartTLS::toXml() const {
    XmlElement element = VexalUtils::xmlElement(QStringLiteral("starttls"), {}, tlsNamespace());
    if (required)
        element.appendChild(XmlElement(QStringLiteral("required")));
    return element;
}

} // namespace vexal
