#pragma once

#include "vexal/stanza/iq_stanza.h"
#include "vexal/xml/xml_element.h"

#include <QString>

namespace vexal {

// A user directory search query or answer (XEP-0055, "jabber:iq:search").
// Its content is kept as written: classic fields and items, and data forms
// whose reported columns and item rows the Form class would flatten.
class SearchQuery : public IQStanza {
public:
    // An empty query.
    SearchQuery();

    // "{jabber:iq:search}query"
    static const QString &tag();

    // The element as received (a detached copy with its own xmlns).
    const XmlElement &element() const noexcept { return element_; }

    static SearchQuery fromXml(const XmlElement &element);
    XmlElement toXml() const override;
    QString name() const override { return QStringLiteral("search"); }

private:
    explicit SearchQuery(XmlElement element);

    XmlElement element_;
};

} // namespace vexal
