#pragma once

#include "vexal/handler/matcher.h"

namespace vexal {

// Matches the IQ with this id: how answers find their request.
class IQIDMatcher : public Matcher {
public:
    explicit IQIDMatcher(QString id) : id_(std::move(id)) {}
    QString label() const override { return QStringLiteral("id-matcher"); }
    bool matches(const Packet &packet) const override;

private:
    QString id_;
};

} // namespace vexal
