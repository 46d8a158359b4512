#include "vexal/stanza/message.h"

#include "vexal/stanza/vexal_utils.h"
#include "vexal/stanza/xml_document.h"
#include "vexal/stanza/xml_helpers.h"
#include "vexal/vexal_internal_exception.h"

namespace vexal {

namespace {

MessageExtension extensionOf(const XmlElement &child) {
    MessageExtension extension(child.localNameString());
    extension.content = child.innerText();
    extension.element = child; // a detached copy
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

Message Message::fromXml(const XmlElement &element) {
    Message message;
    for (const XmlElement *child : element.childElementRange()) {
        const QStringView local = child->localName();
        if (local == u"subject") {
            message.subject = child->innerText();
        } else if (local == u"body") {
            message.body = child->innerText();
        } else if (local == u"thread") {
            message.thread = child->innerText();
        } else if (local == u"nick") {
            message.nick = child->innerText();
        } else if (local == u"markable") {
            // Consumed: markers are answered from the message's id alone.
        } else if (local == u"error") {
            message.error = ErrorStanza::fromXml(*child);
        } else {
            StanzaPtr payload;
            try {
                payload = Stanza::tryPayloadFromChild(*child);
            } catch (const VexalException &) {
            }
            if (payload)
                message.payloads.push_back(std::move(payload));
            else if (!local.isEmpty())
                message.extensions.push_back(extensionOf(*child));
        }
    }
    message.loadAttributes(element);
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
