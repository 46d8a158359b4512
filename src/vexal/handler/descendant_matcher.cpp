#include "vexal/handler/descendant_matcher.h"

#include "vexal/plugins/delay/delay_stanza.h"
#include "vexal/plugins/forward/forwarded.h"
#include "vexal/plugins/mam/mam_result.h"
#include "vexal/plugins/sid/origin_id.h"
#include "vexal/plugins/sid/stanza_id.h"
#include "vexal/stanza/message.h"

#include <optional>
#include <typeinfo>
#include <vector>

namespace vexal {

namespace {

// The elements `depth` levels below the root in document order; depth 1 is the root.
void collectAtDepth(const XmlElement &element, int depth, std::vector<const XmlElement *> &out) {
    if (depth == 1) {
        out.push_back(&element);
        return;
    }
    for (const XmlElement *child : element.childElementRange())
        collectAtDepth(*child, depth - 1, out);
}

// For a received Message, whether its first child as written could start the
// path, found without writing the whole message: every chat message passes
// this matcher before reaching its own handler. Nothing when the message's
// XML is needed after all.
std::optional<bool> quickMessageVerdict(const Packet &packet) {
    if (typeid(packet) != typeid(Message))
        return std::nullopt;
    const auto &message = static_cast<const Message &>(packet);
    // Text children are written first, and none of them is "event".
    for (const auto *text : {&message.subject, &message.body, &message.nick, &message.thread}) {
        if (*text && !(*text)->isEmpty())
            return false;
    }
    std::optional<XmlElement> written;
    const XmlElement *first = nullptr;
    if (!message.payloads.empty()) {
        // The payloads that come with chats and archive pages write elements
        // of fixed other names.
        const Stanza &payload = *message.payloads.front();
        const std::type_info &type = typeid(payload);
        if (type == typeid(MAMResult) || type == typeid(StanzaID) || type == typeid(OriginID) ||
            type == typeid(DelayStanza) || type == typeid(Forwarded))
            return false;
        written = payload.toXml();
        first = &*written;
    } else if (!message.extensions.empty()) {
        // An extension read from the stream writes the element it keeps.
        const MessageExtension &extension = message.extensions.front();
        if (typeid(extension) == typeid(MessageExtension) && extension.element) {
            first = &*extension.element;
        } else {
            written = extension.toXml();
            first = &*written;
        }
    }
    if (!first || first->localName() != u"event")
        return false;
    // Below a first child "event", the first grandchild decides when it is
    // that child's own; otherwise later children have to be looked at.
    const auto grandchildren = first->childElementRange();
    if (grandchildren.begin() == grandchildren.end())
        return std::nullopt;
    return (*grandchildren.begin())->localName() == u"items";
}

} // namespace

DescendantMatcher::DescendantMatcher() : path_{QStringLiteral("message"), QStringLiteral("event"), QStringLiteral("items")} {}

bool DescendantMatcher::matches(const Packet &packet) const {
    if (packet.name() != path_.first())
        return false;
    if (const auto verdict = quickMessageVerdict(packet))
        return *verdict;
    const XmlElement root = packet.toXml();
    int counter = 1;
    for (qsizetype i = 1; i < path_.size(); ++i) {
        std::vector<const XmlElement *> level;
        collectAtDepth(root, counter + 1, level);
        if (level.empty())
            return false;
        if (level.front()->localName() == path_[i])
            ++counter;
    }
    return counter == path_.size();
}

} // namespace vexal
