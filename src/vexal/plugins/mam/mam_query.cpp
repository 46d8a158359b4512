/*
 * Reads and writes the archive query element, leaving the filter to Form and the paging to RSMSet.
 * Writing puts the filter first, then the page request, then the flip marker.
 */
#include "vexal/plugins/mam/mam_query.h"

#include "vexal/stanza/namespaces.h"
#include "vexal/stanza/tags.h"
#include "vexal/stanza/vexal_utils.h"

namespace vexal {

const QString &MAMQuery::tag() {
    static const QString tag = makeTag(Namespaces::get(QStringLiteral("MAM")), QStringLiteral("query"));
    return tag;
}

MAMQuery MAMQuery::fromXml(const XmlElement &element) {
    MAMQuery query;
    for (const XmlElement *child : element.childElementRange()) {
        // Namespace and local name are compared together, so a "set" from another namespace is
        // ignored instead of being taken for a page request.
        const QString childTag = VexalUtils::generateNamespacedElement(*child);
        if (childTag == RSMSet::tag())
            query.set = RSMSet::fromXml(*child);
        else if (childTag == formsTag())
            query.form = Form::fromXml(*child);
    }
    return query;
}

XmlElement MAMQuery::toXml() const {
    XmlElement element = VexalUtils::xmlElement(QStringLiteral("query"), {}, Namespaces::get(QStringLiteral("MAM")));
    if (form)
        element.appendChild(form->toXml());
    if (set)
        element.appendChild(set->toXml());
    // The marker's presence is the whole message, so false writes nothing. A query built by
    // fromXml has the flag false.
    if (flipPage)
        element.appendChild(XmlElement(QStringLiteral("flip-page"))); // inherits the query's namespace
    return element;
}

} // namespace vexal
