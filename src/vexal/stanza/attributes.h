#pragma once

#include "vexal/jid/jabber_id.h"
#include "vexal/stanza/stanza.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace vexal {

// The attributes the three top-level stanzas share. Every one is optional.
class Attributes : public Stanza {
public:
    std::optional<QString> xmlNamespace; // "xmlns"
    std::optional<QString> type;
    std::optional<QString> id;
    std::optional<JabberID> from;
    std::optional<JabberID> to;
    std::optional<QString> language; // "lang"; written as "xml:lang" inside a namespace

    // Reads "xmlns", "type", "from", "to", "id" and "lang" by qualified name;
    // addresses are split without validation. An "xml:lang" is not "lang".
    void loadAttributes(const XmlElement &element);

    // The attributes to write, in order: xmlns, id, type, from, to, language.
    std::vector<std::pair<QString, QString>> attributeHash() const;

protected:
    // The element `name` carrying attributeHash().
    XmlElement elementWithAttributes(const QString &name) const;
};

} // namespace vexal
