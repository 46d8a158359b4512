#pragma once

#include "vexal/xml/xml_element.h"

#include <QString>

#include <optional>

namespace ostrel {

// Element lookups shared by the stanza readers of the messaging service.

// An element's namespace: its own xmlns, else the one in scope.
QString namespaceOf(const vexal::XmlElement &element);
// The first direct child with that local name (and namespace, when given).
const vexal::XmlElement *findChild(const vexal::XmlElement &element, QStringView name,
                                   const std::optional<QString> &xmlNamespace = std::nullopt);
// The first element named `name` found depth-first from `element` itself.
const vexal::XmlElement *findDescendant(const vexal::XmlElement &element, QStringView name);
std::optional<QString> attributeOf(const vexal::XmlElement *element, QStringView name);

// Text content of the first `body` child (untrimmed), none without one.
std::optional<QString> bodyOf(const vexal::XmlElement &message);

struct MediaRef {
    QString url;
    std::optional<QString> mime;
};
// The attachment element ("image" or "file" with its own xmlns "ostrel:media").
std::optional<MediaRef> mediaOf(const vexal::XmlElement &message);

// The chat-state element's name, if the message carries one.
std::optional<QString> chatStateOf(const vexal::XmlElement &message);

std::optional<QString> originIdOf(const vexal::XmlElement &message);
std::optional<QString> stanzaIdOf(const vexal::XmlElement &message);
std::optional<QString> replyIdOf(const vexal::XmlElement &message);
std::optional<QString> replaceIdOf(const vexal::XmlElement &message);
// The namespace of the message's receipt request: the system's own one when
// present (its senders ask in both), else XEP-0184's; none without a request.
std::optional<QString> receiptRequestNamespaceOf(const vexal::XmlElement &message);
// The receipt (`received`) in either receipts namespace.
const vexal::XmlElement *receiptOf(const vexal::XmlElement &message);
// The id a `retract` child names: its own `id` (what every XEP-0424 sender
// writes), else the `origin-id`. Never the retraction message's own id.
std::optional<QString> retractedIdOf(const vexal::XmlElement &message);

} // namespace ostrel
