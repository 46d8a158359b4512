/*
 * Carries the two ends of an archive as generic nodes, so whatever Node keeps of them is written
 * back without this code knowing their attributes. Reading sorts the children by name, and writing
 * puts the start before the end.
 */
#include "vexal/plugins/mam/mam_metadata.h"

#include "vexal/stanza/namespaces.h"
#include "vexal/stanza/tags.h"
#include "vexal/stanza/vexal_utils.h"

namespace vexal {

const QString &MAMMetadata::tag() {
    static const QString tag = makeTag(Namespaces::get(QStringLiteral("MAM")), QStringLiteral("metadata"));
    return tag;
}

MAMMetadata MAMMetadata::fromXml(const XmlElement &element) {
    MAMMetadata metadata;
    for (const XmlElement *child : element.childElementRange()) {
        // The namespace is not compared, and children with other names are skipped. An archive
        // answer without bounds leaves both unset, and toXml then writes a childless element.
        if (child->localName() == u"start")
            metadata.start = Node::fromXml(*child);
        else if (child->localName() == u"end")
            metadata.end = Node::fromXml(*child);
    }
    return metadata;
}

XmlElement MAMMetadata::toXml() const {
    XmlElement element =
        VexalUtils::xmlElement(QStringLiteral("metadata"), {}, Namespaces::get(QStringLiteral("MAM")));
    // Both bounds are written: an answer that lost its end would describe a different archive.
    if (start)
        element.appendChild(start->toXml());
    if (end)
        element.appendChild(end->toXml());
    return element;
}

} // namespace vexal
