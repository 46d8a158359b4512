#pragma once

#include "vexal/xml/xml_element.h"

#include <QString>

#include <optional>

namespace vexal {

// Who an entity is, as service discovery describes it ("client"/"pc", "server"/"im"...).
struct Identity {
    std::optional<QString> name;
    std::optional<QString> category;
    std::optional<QString> type;

    // Throws VexalInternalException::invalidNode for an element not named "identity".
    static Identity fromXml(const XmlElement &element);
    XmlElement toXml() const;

    bool operator==(const Identity &) const = default;
};

} // namespace vexal
