#pragma once

#include "vexal/xml/xml_element.h"

#include <QString>

#include <optional>

namespace vexal {

// One choice of a list field.
struct FieldOption {
    std::optional<QString> label;
    std::optional<QString> value;

    // The "label" attribute and the text of the first "value" child (none without one).
    static FieldOption fromXml(const XmlElement &element);
    XmlElement toXml() const;

    bool operator==(const FieldOption &) const = default;
};

} // namespace vexal
