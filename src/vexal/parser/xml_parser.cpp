/*
 * Picks the packet type for an element in two steps: first the namespace, then, for the client and
 * stream namespaces, the local name. SASL and stream management elements go whole to their own
 * readers, which tell them apart. Both public overloads end in decode(), differing only in whether
 * it may take the element apart. An element that finds no match ends in an exception, never in a
 * null packet.
 */
#include "vexal/parser/xml_parser.h"

#include "vexal/client/sm_namespace.h"
#include "vexal/client/stream_features.h"
#include "vexal/client/stream_management.h"
#include "vexal/sasl/sasl_packet_reader.h"
#include "vexal/stanza/error_stanza.h"
#include "vexal/stanza/iq.h"
#include "vexal/stanza/message.h"
#include "vexal/stanza/namespaces.h"
#include "vexal/stanza/presence.h"
#include "vexal/vexal_internal_exception.h"
#include "vexal/xml/name_is.h"

namespace vexal {

PacketPtr XmlParser::nextPacket(const XmlElement &element, const std::optional<QString> &xmlns) {
    return decode(element, nullptr, xmlns);
}

// The pointer carries the permission to move, because inside decode() the reference alone is
// const.
PacketPtr XmlParser::nextPacket(XmlElement &&element, const std::optional<QString> &xmlns) {
    return decode(element, &element, xmlns);
}

PacketPtr XmlParser::decode(const XmlElement &element, XmlElement *owned, const std::optional<QString> &xmlns) {
    static const QString client = Namespaces::get(QStringLiteral("CLIENT"));
    static const QString stream = Namespaces::get(QStringLiteral("JABBER_STREAM"));
    static const QString sasl = Namespaces::get(QStringLiteral("SASL"));

    const QString ns = element.namespaceUri().value_or(xmlns.value_or(client));
    const QStringView local = element.localName();

    if (sameName(ns, client)) {
        if (nameIs(local, u"message"))
            return std::make_shared<Message>(owned ? Message::fromXml(std::move(*owned)) : Message::fromXml(element));
        if (nameIs(local, u"presence"))
            return std::make_shared<Presence>(Presence::fromXml(element));
        if (nameIs(local, u"iq"))
            return std::make_shared<IQ>(IQ::fromXml(element));
        throw VexalInternalException::unexpectedPacket(ns, local.toString());
    }
    if (ns == stream) {
        if (local == u"error")
            return std::make_shared<ErrorStanza>(ErrorStanza::fromXml(element));
        if (local == u"features")
            return std::make_shared<StreamFeatures>(StreamFeatures::fromXml(element));
        // Reports the xmlns attribute rather than the resolved `ns`, with the text "null" when the
        // element has no such attribute, as when a prefix supplied the namespace.
        throw VexalInternalException::unexpectedPacket(element.attribute(u"xmlns").value_or(QStringLiteral("null")),
                                                       local.toString());
    }
    if (ns == sasl)
        return SASLPacketReader::parse(element);
    if (ns == smNamespace())
        return StreamManagement::parse(element);
    throw VexalInternalException::unknownNamespace(ns);
}

} // namespace vexal
