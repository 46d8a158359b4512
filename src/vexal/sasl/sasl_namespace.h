#pragma once

#include <QString>

namespace vexal {

// "urn:ietf:params:xml:ns:xmpp-sasl"
const QString &saslNamespace();

} // namespace vexal
