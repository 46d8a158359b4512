#pragma once

#include "vexal/stanza/packet.h"

#include <QString>

#include <memory>

namespace vexal::testing {

// A packet known by its element name and an id, for following packets
// through the batcher.
class TestPacket final : public Packet {
public:
    TestPacket(QString name, QString id) : name_(std::move(name)), id_(std::move(id)) {}

    XmlElement toXml() const override {
        XmlElement element(QStringLiteral("message"));
        element.setAttribute(QStringLiteral("id"), id_);
        return element;
    }
    QString name() const override { return name_; }
    const QString &id() const noexcept { return id_; }

private:
    QString name_;
    QString id_;
};

inline PacketPtr packet(const QString &name, const QString &id) {
    return std::make_shared<TestPacket>(name, id);
}

inline QString idOf(const PacketPtr &packet) {
    return static_cast<const TestPacket &>(*packet).id();
}

} // namespace vexal::testing
