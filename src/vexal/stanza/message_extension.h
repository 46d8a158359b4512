#pragma once

#include "vexal/stanza/node.h"

#include <optional>

namespace vexal {

// An unrecognised child of a message or presence, kept for the application.
class MessageExtension : public Node {
public:
    using Node::Node;

    // The element it was read from (detached), or none when built in code.
    std::optional<XmlElement> element;

    XmlElement toXml() const override;
    QString toString() const override;
};

} // namespace vexal
