#include "vexal/handler/descendant_matcher.h"

#include <vector>

namespace vexal {

namespace {

// The elements `depth` levels below the root in document order; depth 1 is the root.
void collectAtDepth(const XmlElement &element, int depth, std::vector<const XmlElement *> &out) {
    if (depth == 1) {
        out.push_back(&element);
        return;
    }
    for (const XmlElement *child : element.childElements())
        collectAtDepth(*child, depth - 1, out);
}

} // namespace

DescendantMatcher::DescendantMatcher() : path_{QStringLiteral("message"), QStringLiteral("event"), QStringLiteral("items")} {}

bool DescendantMatcher::matches(const Packet &packet) const {
    if (packet.name() != path_.first())
        return false;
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
