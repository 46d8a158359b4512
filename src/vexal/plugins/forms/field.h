#pragma once

#include "vexal/plugins/forms/field_option.h"
#include "vexal/plugins/forms/field_type.h"
#include "vexal/xml/xml_element.h"

#include <QString>

#include <optional>
#include <vector>

namespace vexal {

// One field of a data form: its identity, kind, values and choices.
struct Field {
    Field() = default;
    // The common case in code: a field that only carries values.
    Field(std::vector<QString> values, std::optional<QString> var, std::optional<FieldType> type = std::nullopt);

    std::optional<QString> var;
    std::optional<QString> label;
    std::optional<QString> description;
    bool required = false;
    std::optional<FieldType> type; // none for a kind this library does not know
    std::vector<QString> values;
    std::vector<FieldOption> options;

    // The element's own name is not checked: reported columns and item cells
    // are read through here as well.
    static Field fromXml(const XmlElement &element);
    XmlElement toXml() const;

    bool operator==(const Field &) const = default;
};

} // namespace vexal
