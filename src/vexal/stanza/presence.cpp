/*
 * Reads and writes presence stanzas. Known children fill their own fields by local name; each
 * other child is tried as a payload, then kept as an extension if it carries attributes, or else
 * dropped. The attributes of the stanza itself are loaded last. Writing covers the fields and
 * extensions, so a stanza read with payloads is not reproduced in full.
 */
#include "vexal/stanza/presence.h"

#include "vexal/stanza/decimal.h"
#include "vexal/stanza/vexal_utils.h"
#include "vexal/stanza/xml_document.h"
#include "vexal/stanza/xml_helpers.h"
#include "vexal/vexal_internal_exception.h"

namespace vexal {

Presence Presence::fromXml(const XmlElement &element) {
    if (element.localName() != u"presence")
        throw VexalInternalException::invalidNode(element.localName().toString(), QStringLiteral("presence"));
    Presence presence;
    for (const XmlElement *child : element.childElementRange()) {
        const QStringView local = child->localName();
        // These names are matched without regard to namespace and before the payload lookup. When
        // one is repeated, the last child wins.
        if (local == u"show") {
            presence.show = child->innerText();
        } else if (local == u"status") {
            presence.status = child->innerText();
        } else if (local == u"nick") {
            presence.nick = child->innerText();
        } else if (local == u"priority") {
            presence.priority = parseDecimal(child->innerText());
        } else if (local == u"error") {
            presence.error = ErrorStanza::fromXml(*child);
        } else {
            StanzaPtr payload;
            // A payload that cannot be read must not lose the whole presence; it stays null here
            // and the child is treated as unrecognised.
            try {
                payload = Stanza::tryPayloadFromChild(*child);
            } catch (...) {
            }
            if (payload) {
                presence.payloads.push_back(std::move(payload));
            } else {
                if (local.isEmpty() || child->attributes().empty())
                    continue;
                // Only the name and the non-empty attributes are carried over; text and nested
                // elements of the child are not.
                MessageExtension extension(child->localNameString());
                extension.attributes.reserve(child->attributes().size());
                for (const auto &attribute : child->attributes()) {
                    if (attribute.value.isEmpty())
                        continue;
                    const QString name = localNameStringOf(attribute.name);
                    // The first attribute of a local name wins here, unlike Node::setAttribute,
                    // where the last value does.
                    if (!extension.attribute(name))
                        extension.attributes.push_back({name, attribute.value});
                }
                presence.extensions.push_back(std::move(extension));
            }
        }
    }
    presence.loadAttributes(element);
    return presence;
}

Presence Presence::fromString(const QString &text) {
    // The catch also covers fromXml, so a wrong root element or a bad priority is reported as
    // invalid XML too.
    try {
        return fromXml(XmlDocument::parse(text));
    } catch (...) {
        throw VexalInternalException::invalidXml();
    }
}

XmlElement Presence::toXml() const {
    XmlElement element = elementWithAttributes(QStringLiteral("presence"));
    appendTextChild(element, QStringLiteral("show"), show);
    appendTextChild(element, QStringLiteral("status"), status);
    appendTextChild(element, QStringLiteral("nick"), nick);
    // In XMPP a missing priority counts as 0, so 0 is left out and reads back as unset.
    if (priority && *priority != 0)
        element.appendChild(XmlElement(QStringLiteral("priority"))).appendText(QString::number(*priority));
    if (error)
        element.appendChild(error->toXml());
    for (const auto &extension : extensions)
        element.appendChild(extension.toXml());
    return element;
}

const QSet<QString> &Presence::presenceTypes() {
    static const QSet<QString> types{QStringLiteral("subscribe"), QStringLiteral("subscribed"),
                                     QStringLiteral("unsubscribe"), QStringLiteral("unsubscribed")};
    return types;
}

} // namespace vexal
