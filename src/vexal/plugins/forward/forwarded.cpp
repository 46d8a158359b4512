/*
 * Unwraps and rebuilds a forwarded message with its optional delay stamp. Both public readers
 * share read(), which either copies the message or, when it may consume the element, postpones it
 * until the other children have been read.
 */
#include "vexal/plugins/forward/forwarded.h"

#include "vexal/stanza/tags.h"
#include "vexal/stanza/vexal_utils.h"

namespace vexal {

namespace {
QString forwardNamespace() { return QStringLiteral("urn:xmpp:forward:0"); }
} // namespace

const QString &Forwarded::tag() {
    static const QString tag = makeTag(forwardNamespace(), QStringLiteral("forwarded"));
    return tag;
}

Forwarded Forwarded::fromXml(const XmlElement &element) { return read(element, nullptr); }

// The named parameter is an lvalue here, so both arguments refer to the same element and nothing
// has been moved yet.
Forwarded Forwarded::fromXml(XmlElement &&element) { return read(element, &element); }

Forwarded Forwarded::read(const XmlElement &element, XmlElement *owned) {
    Forwarded forwarded;
    // The message that counts (the last) is taken over last of all, once
    // nothing else can fail.
    std::optional<std::size_t> lastMessage;
    const auto &nodes = element.children();
    // The index counts text nodes too, since elementAt() is given the same position later: for
    // text, delay, text, message it is 3.
    for (std::size_t index = 0; index < nodes.size(); ++index) {
        if (!nodes[index].isElement())
            continue;
        const XmlElement &child = nodes[index].element();
        if (child.localName() == u"delay") {
            forwarded.delay = DelayStanza::fromXml(child);
        } else if (child.localName() == u"message") {
            if (!owned) {
                forwarded.message = Message::fromXml(child);
                continue;
            }
            // The earlier candidate is parsed from a const element and the result dropped, so a
            // broken message fails here just as it does in the copying path.
            if (lastMessage) // read for its errors only: a later one wins
                Message::fromXml(nodes[*lastMessage].element());
            lastMessage = index;
        }
    }
    if (lastMessage)
        forwarded.message = Message::fromXml(std::move(owned->elementAt(*lastMessage)));
    return forwarded;
}

XmlElement Forwarded::toXml() const {
    XmlElement element = VexalUtils::xmlElement(QStringLiteral("forwarded"), {}, forwardNamespace());
    if (delay)
        element.appendChild(delay->toXml());
    if (message)
        element.appendChild(message->toXml());
    return element;
}

} // namespace vexal
