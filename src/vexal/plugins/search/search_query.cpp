/*
 * Carries a directory search query as one whole element instead of parsing it into fields, so
 * toXml returns a copy of what was stored.
 */
#include "vexal/plugins/search/search_query.h"

#include "vexal/stanza/tags.h"

namespace vexal {

namespace {

const QString kSearchNamespace = QStringLiteral("jabber:iq:search");

} // namespace

SearchQuery::SearchQuery() : element_(QStringLiteral("query")) {
    element_.appendAttribute(QStringLiteral("xmlns"), kSearchNamespace);
}

SearchQuery::SearchQuery(XmlElement element) : element_(std::move(element)) {}

const QString &SearchQuery::tag() {
    static const QString tag = makeTag(kSearchNamespace, QStringLiteral("query"));
    return tag;
}

SearchQuery SearchQuery::fromXml(const XmlElement &element) {
    // The xmlns is added to a copy because the input is const. An element with no namespace at all
    // falls back to the search one.
    XmlElement copy(element);
    // Read through a child's own xmlns; a prefixed or inherited one is written out.
    if (!copy.attribute(u"xmlns"))
        copy.setAttribute(QStringLiteral("xmlns"), element.namespaceUri().value_or(kSearchNamespace));
    return SearchQuery(std::move(copy));
}

XmlElement SearchQuery::toXml() const { return element_; }

} // namespace vexal
