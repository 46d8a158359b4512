#pragma once

#include "vexal/handler/matcher.h"

namespace vexal {

// Matches either of two packet names: the success and the failure answer
// of a negotiation step.
class SuccessAndFailureMatcher : public Matcher {
public:
    SuccessAndFailureMatcher(QString success, QString failure)
        : success_(std::move(success)), failure_(std::move(failure)) {}
    QString label() const override { return QStringLiteral("success-failure-matcher"); }
    bool matches(const Packet &packet) const override {
        const QString name = packet.name();
        return name == success_ || name == failure_;
    }

private:
    QString success_;
    QString failure_;
};

} // namespace vexal
