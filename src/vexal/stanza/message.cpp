#include "vexal/stanza/message.h"

#include "vexal/stanza/vexal_utils.h"
#include "vexal/stanza/xml_document.h"
#include "vexal/stanza/xml_helpers.h"
#include "vexal/vexal_internal_exception.h"
#include "vexal/xml/name_is.h"

#include <algorithm>

namespace vexal {

namespace {

// Appended in place: extensions are large. Without its element, which the
// caller adds: a copy, or the child itself taken out of a tree it owns.
MessageExtension &appendExtension(std::vector<MessageExtension> &extensions, const XmlElement &child) {
    MessageExtension &extension = extensions.emplace_back(child.localNameString());
    extension.content = child.innerText();
    extension.attributes.reserve(child.attributes().size());
    for (const auto &attribute : child.attributes()) {
        if (attribute.value.isEmpty())
            continue;
        const QString name = localNameStringOf(attribute.name);
        if (!extension.attribute(name))
            extension.attributes.push_back({name, attribute.value});
    }
    if (!extension.attribute(u"xmlns")) {
        if (const auto inherited = child.namespaceUri(); inherited && !inherited->isEmpty())
            extension.attributes.push_back({QStringLiteral("xmlns"), *inherited});
    }
    return extension;
}

} // namespace

Message::Message(std::optional<QString> body, std::optional<QString> nick, std::optional<QString> subject,
                 std::optional<QString> thread)
    : subject(std::move(subject)), body(std::move(body)), thread(std::move(thread)), nick(std::move(nick)) {}

Message Message::fromXml(const XmlElement &element) { return read(element, nullptr); }

Message Message::fromXml(XmlElement &&element) { return read(element, &element); }

Message Message::read(const XmlElement &element, XmlElement *owned) {
    Message message;
    // The attributes are the only part whose failure ends the reading (a
    // child that fails becomes an extension), and they share no field with
    // the children. Read first, so that a message that fails has taken
    // nothing out of an owned tree: a forwarded message that fails becomes
    // an extension of the message around it, whole.
    message.loadAttributes(element);
    const auto &nodes = element.children();
    for (std::size_t index = 0; index < nodes.size(); ++index) {
        if (!nodes[index].isElement())
            continue;
        const XmlElement *child = &nodes[index].element();
        const QStringView local = child->localName();
        if (nameIs(local, u"subject")) {
            message.subject = child->innerText();
        } else if (nameIs(local, u"body")) {
            message.body = child->innerText();
        } else if (nameIs(local, u"thread")) {
            message.thread = child->innerText();
        } else if (nameIs(local, u"nick")) {
            message.nick = child->innerText();
        } else if (nameIs(local, u"markable")) {
            // Consumed: markers are answered from the message's id alone.
        } else if (nameIs(local, u"error")) {
            message.error = ErrorStanza::fromXml(*child);
        } else {
            StanzaPtr payload;
            try {
                payload = owned ? Stanza::tryPayloadFromChild(std::move(owned->elementAt(index)))
                                : Stanza::tryPayloadFromChild(*child);
            } catch (const VexalException &) {
            }
            // Room for a few at the first of each kind: chat messages carry
            // several of both, and growing one by one would move the ones
            // read so far each time.
            const std::size_t few = std::min<std::size_t>(nodes.size() - index, 4);
            if (payload) {
                if (message.payloads.empty())
                    message.payloads.reserve(few);
                message.payloads.push_back(std::move(payload));
            } else if (!local.isEmpty()) {
                if (message.extensions.empty())
                    message.extensions.reserve(few);
                MessageExtension &extension = appendExtension(message.extensions, *child);
                // Last: the child's place in its tree gives the inherited namespace.
                if (owned)
                    extension.element = owned->takeChild(index);
                else
                    extension.element = *child; // a detached copy
            }
        }
    }
    return message;
}

Message Message::fromString(const QString &text) {
    try {
        return fromXml(XmlDocument::parse(text));
    } catch (...) {
        throw VexalInternalException::invalidXml();
    }
}

XmlElement Message::toXml() const {
    XmlElement element = elementWithAttributes(QStringLiteral("message"));
    appendTextChild(element, QStringLiteral("subject"), subject);
    appendTextChild(element, QStringLiteral("body"), body);
    appendTextChild(element, QStringLiteral("nick"), nick);
    appendTextChild(element, QStringLiteral("thread"), thread);
    for (const auto &payload : payloads)
        element.appendChild(payload->toXml());
    for (const auto &extension : extensions)
        element.appendChild(extension.toXml());
    return element;
}

} // namespace vexal
