#pragma once

#include "vexal/xml/xml_element.h"

#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace vexal {

// The opening of an RFC 6120 stream: the attributes of a "stream:stream"
// start tag, qualified names as written ("version", "xml:lang", "xmlns:stream").
struct StreamHeader {
    std::vector<XmlAttribute> attributes; // document order

    std::optional<QString> attribute(QStringView qualifiedName) const {
        for (const auto &entry : attributes) {
            if (entry.name == qualifiedName)
                return entry.value;
        }
        return std::nullopt;
    }

    bool operator==(const StreamHeader &) const = default;
};

} // namespace vexal
