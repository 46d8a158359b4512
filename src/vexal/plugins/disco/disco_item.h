#pragma once

#include "vexal/xml/xml_element.h"

#include <QString>

#include <optional>

namespace vexal {

// One entity or node listed by a disco#items answer.
struct DiscoItem {
    std::optional<QString> jid;
    std::optional<QString> node;
    std::optional<QString> name;

    // Throws VexalInternalException::invalidNode for an element not named "item".
    static DiscoItem fromXml(const XmlElement &element);
    XmlElement toXml() const;

    bool operator==(const DiscoItem &) const = default;
};

} // namespace vexal
