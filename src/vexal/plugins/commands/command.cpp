#include "vexal/plugins/commands/command.h"

#include "vexal/plugins/forms/form.h"
#include "vexal/stanza/xml_helpers.h"
#include "vexal/stanza/tags.h"
#include "vexal/stanza/vexal_utils.h"

#include <memory>

namespace vexal {

namespace {
StanzaPtr readPayload(const XmlElement &child) {
    const QString childTag = VexalUtils::generateNamespacedElement(child);
    // Forms are what commands carry; read them here so a command never
    // depends on the rest of the dispatch being registered.
    if (childTag == formsTag())
        return std::make_shared<Form>(Form::fromXml(child));
    return Stanza::payloadFromXml(childTag, child);
}
} // namespace

const QString &Command::xmlNamespace() {
    static const QString value = QStringLiteral("http://jabber.org/protocol/commands");
    return value;
}

const QString &Command::tag() {
    static const QString value = makeTag(xmlNamespace(), QStringLiteral("command"));
    return value;
}

Command Command::fromXml(const XmlElement &element) {
    Command command;
    command.node = attributeByLocalName(element, u"node");
    command.sessionid = attributeByLocalName(element, u"sessionid");
    command.status = attributeByLocalName(element, u"status");
    for (const XmlElement *child : element.childElementRange()) {
        if (child->localName() == u"actions") {
            for (const XmlElement *action : child->childElementRange())
                command.actions.push_back(action->localName().toString());
        } else {
            command.payloads.push_back(readPayload(*child));
        }
    }
    return command;
}

XmlElement Command::toXml() const {
    // Status goes out as the attribute it is read from, so a command reads back
    // from its own output.
    XmlElement element = VexalUtils::xmlElement(QStringLiteral("command"),
                                                {{QStringLiteral("sessionid"), nonEmpty(sessionid)},
                                                 {QStringLiteral("node"), nonEmpty(node)},
                                                 {QStringLiteral("status"), nonEmpty(status)}},
                                                xmlNamespace());
    for (const StanzaPtr &payload : payloads) {
        if (payload)
            element.appendChild(payload->toXml());
    }
    return element;
}

} // namespace vexal
