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

Forwarded Forwarded::fromXml(const XmlElement &element) {
    Forwarded forwarded;
    for (const XmlElement *child : element.childElementRange()) {
        if (child->localName() == u"delay")
            forwarded.delay = DelayStanza::fromXml(*child);
        else if (child->localName() == u"message")
            forwarded.message = Message::fromXml(*child);
    }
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
