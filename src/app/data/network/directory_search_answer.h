#pragma once

#include "data/network/search_result.h"
#include "vexal/plugins/forms/form.h"
#include "vexal/xml/xml_element.h"

#include <QList>
#include <QStringList>

#include <optional>

namespace ostrel {

// What a user directory ("jabber:iq:search") answered to a request: a refusal,
// the fields or form it wants filled, and the users it found (the classic
// items and the rows of a result form alike).
struct DirectorySearchAnswer {
    bool refused = false;           // an error answer, or no IQ result at all
    QStringList fields;             // classic fields offered ("first", "nick"...), in document order
    std::optional<vexal::Form> form; // a data form to fill (type "form")
    QList<SearchResult> results;    // in document order

    static DirectorySearchAnswer fromXml(const vexal::XmlElement &iq);
};

} // namespace ostrel
