#pragma once

#include "vexal/handler/matcher.h"

#include <QStringList>

namespace vexal {

// Matches messages that carry PEP events: the path "message/event/items",
// where each step is the first element one level further down.
class DescendantMatcher : public Matcher {
public:
    DescendantMatcher();
    QString label() const override { return QStringLiteral("descendant-matcher"); }
    bool matches(const Packet &packet) const override;

private:
    QStringList path_;
};

} // namespace vexal
