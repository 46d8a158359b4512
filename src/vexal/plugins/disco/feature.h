#pragma once

#include "vexal/xml/xml_element.h"

#include <QString>

#include <optional>

namespace vexal {

// One protocol an entity supports, named by its namespace.
struct Feature {
    std::optional<QString> var;

    // Throws VexalInternalException::invalidNode for an element not named "feature".
    static Feature fromXml(const XmlElement &element);
    XmlElement toXml() const;

    bool operator==(const Feature &) const = default;
};

} // namespace vexal
