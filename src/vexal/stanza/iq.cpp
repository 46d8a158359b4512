/*
 * Reads, writes and compares iq stanzas. fromXml() loads the shared attributes, then sorts each
 * child element into error, payload or the generic any; toXml() writes these in the fixed order
 * payload, error, any, whatever their order on receipt.
 */
#include "vexal/stanza/iq.h"

#include "vexal/log/log.h"
#include "vexal/stanza/vexal_utils.h"
#include "vexal/stanza/xml_document.h"
#include "vexal/vexal_internal_exception.h"

namespace vexal {

IQ::IQ(bool generateID) : handlerName(VexalUtils::generateUniqueID(QStringLiteral("handler"))) {
    if (generateID)
        id = VexalUtils::generateUniqueID();
}

IQ IQ::fromXml(const XmlElement &element) {
    if (element.localName() != u"iq")
        throw VexalInternalException::invalidNode(element.localName().toString(), QStringLiteral("iq"));
    IQ iq;
    iq.loadAttributes(element);
    for (const XmlElement *child : element.childElementRange()) {
        // Read outside the try below, so a malformed error child fails the whole iq instead of
        // ending up in any.
        if (child->localName() == u"error") {
            iq.error = ErrorStanza::fromXml(*child);
            continue;
        }
        try {
            if (auto payload = Stanza::tryPayloadFromChild(*child)) {
                // A second recognised child replaces the first, as there is room for one payload
                // only.
                iq.payload = std::move(payload);
                continue;
            }
            Log::current().warning(VexalInternalException::stanzaNotFound(
                                       child->localName().toString(), VexalUtils::generateNamespacedElement(*child))
                                       .message());
        } catch (const VexalException &e) {
            Log::current().warning(e.message());
        }
        // Reached when no payload came back or reading it threw a VexalException; other
        // exceptions, such as InvalidNumberError, leave fromXml().
        iq.any = std::make_shared<Node>(Node::fromXml(*child));
    }
    return iq;
}

IQ IQ::fromString(const QString &text) {
    try {
        return fromXml(XmlDocument::parse(text));
    } catch (...) {
        throw VexalInternalException::invalidXml();
    }
}

XmlElement IQ::toXml() const {
    XmlElement element = elementWithAttributes(QStringLiteral("iq"));
    if (payload)
        element.appendChild(payload->toXml());
    if (error)
        element.appendChild(error->toXml());
    if (any)
        element.appendChild(any->toXml());
    return element;
}

bool IQ::equals(const Stanza &other) const {
    const auto *iq = dynamic_cast<const IQ *>(&other);
    if (!iq)
        return false;
    // The same pointer, or null on both sides, matches at once; otherwise both must be set and
    // equal in content.
    const bool samePayload = payload == iq->payload || (payload && iq->payload && payload->equals(*iq->payload));
    return type == iq->type && id == iq->id && samePayload && error == iq->error && any == iq->any;
}

void IQ::makeError(const ErrorStanza &errorStanza) {
    // The payload is kept, so toXml() writes it ahead of the error.
    type = QStringLiteral("error");
    error = errorStanza;
}

} // namespace vexal
