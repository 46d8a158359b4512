#pragma once

#include "vexal/sasl/mechanism.h"

namespace vexal {

// ANONYMOUS (RFC 4505): no credentials, a fixed trace text.
class SASLAnonymous : public Mechanism {
public:
    SASLAnonymous();

    QString process() override { return QStringLiteral("Anonymous"); }
};

} // namespace vexal
