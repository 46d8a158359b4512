#pragma once

#include "vexal/plugins/delay/delay_stanza.h"
#include "vexal/stanza/message.h"
#include "vexal/stanza/message_stanza.h"

#include <optional>

namespace vexal {

// An earlier message wrapped with its delivery stamp (XEP-0297), as archives
// and inboxes carry it.
class Forwarded : public MessageStanza {
public:
    std::optional<DelayStanza> delay;
    std::optional<Message> message;

    // "{urn:xmpp:forward:0}forwarded"
    static const QString &tag();

    // Children "delay" and "message" by local name (the last of each wins);
    // the message is read with all of Message's rules.
    static Forwarded fromXml(const XmlElement &element);
    // The same, taking the message's parts out of `element` instead of
    // copying them. Nothing is taken when reading fails.
    static Forwarded fromXml(XmlElement &&element);

    XmlElement toXml() const override;
    QString name() const override { return QStringLiteral("forwarded"); }

private:
    // `owned`: the same element when its children may be taken over, else null.
    static Forwarded read(const XmlElement &element, XmlElement *owned);
};

} // namespace vexal
