/*
 * Converts one archive result to and from its two ids and the forwarded message inside it. Reading
 * exists twice: one overload leaves the source element alone, the other moves the message out of
 * it, and both let the last forwarded child win. Writing is the same whichever way the result was
 * read.
 */
#include "vexal/plugins/mam/mam_result.h"

#include "vexal/stanza/xml_helpers.h"
#include "vexal/stanza/namespaces.h"
#include "vexal/stanza/tags.h"
#include "vexal/stanza/vexal_utils.h"

namespace vexal {

const QString &MAMResult::tag() {
    static const QString tag = makeTag(Namespaces::get(QStringLiteral("MAM")), QStringLiteral("result"));
    return tag;
}

MAMResult MAMResult::fromXml(const XmlElement &element) {
    MAMResult result;
    result.id = element.attribute(u"id");
    result.queryid = element.attribute(u"queryid");
    for (const XmlElement *child : element.childElementRange()) {
        if (VexalUtils::hasTag(*child, Forwarded::tag()))
            result.forwarded = Forwarded::fromXml(*child);
    }
    return result;
}

MAMResult MAMResult::fromXml(XmlElement &&element) {
    // The ids are read while the element is still whole, before the move below.
    MAMResult result;
    result.id = element.attribute(u"id");
    result.queryid = element.attribute(u"queryid");
    // As in Forwarded: the one that counts (the last) is taken over last.
    std::optional<std::size_t> last;
    // Positions count every child node, text included, which is why non-elements are skipped here.
    // With forwarded children at positions 1 and 4, reaching 4 reads 1 through the const overload
    // and drops the outcome; 4 itself is left for after the loop.
    const auto &nodes = element.children();
    for (std::size_t index = 0; index < nodes.size(); ++index) {
        if (!nodes[index].isElement() || !VexalUtils::hasTag(nodes[index].element(), Forwarded::tag()))
            continue;
        if (last) // read for its errors only: a later one wins
            Forwarded::fromXml(nodes[*last].element());
        last = index;
    }
    // By now each earlier candidate has been read without error, so this is the first step that
    // alters `element`.
    if (last)
        result.forwarded = Forwarded::fromXml(std::move(element.elementAt(*last)));
    return result;
}

XmlElement MAMResult::toXml() const {
    XmlElement element = VexalUtils::xmlElement(
        QStringLiteral("result"),
        {{QStringLiteral("queryid"), nonEmpty(queryid)}, {QStringLiteral("id"), nonEmpty(id)}},
        Namespaces::get(QStringLiteral("MAM")));
    if (forwarded)
        element.appendChild(forwarded->toXml());
    return element;
}

} // namespace vexal
