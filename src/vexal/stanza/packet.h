#pragma once

#include "vexal/xml/xml_element.h"

#include <QString>

#include <memory>

namespace vexal {

// Anything that can be written to the stream.
class Packet {
public:
    virtual ~Packet() = default;

    virtual XmlElement toXml() const = 0;
    // A short name of the kind ("iq", "message", "fin", ...).
    virtual QString name() const = 0;

    // The serialised element, with no XML declaration and no leading white space.
    QString toXmlString() const;
    QString toString() const { return toXmlString(); }

protected:
    Packet() = default;
    Packet(const Packet &) = default;
    Packet &operator=(const Packet &) = default;
};

using PacketPtr = std::shared_ptr<Packet>;

} // namespace vexal
