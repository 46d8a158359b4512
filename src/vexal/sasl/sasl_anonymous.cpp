/*
 * Sets ANONYMOUS up at priority 10 with no credential or option names.
 */
#include "vexal/sasl/sasl_anonymous.h"

namespace vexal {

SASLAnonymous::SASLAnonymous() : Mechanism(QStringLiteral("ANONYMOUS"), 10, {}, {}, {}) {}

} // namespace vexal
