#pragma once

#include "vexal/handler/matcher.h"

namespace vexal {

// Matches packets whose name equals `name` ("message", "stream:features"...).
class NameMatcher : public Matcher {
public:
    explicit NameMatcher(QString name) : name_(std::move(name)) {}
    QString label() const override { return {}; }
    bool matches(const Packet &packet) const override { return packet.name() == name_; }

private:
    QString name_;
};

} // namespace vexal
