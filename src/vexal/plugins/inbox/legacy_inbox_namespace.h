#pragma once

#include <QString>

namespace vexal {

// The inbox namespace MongooseIM used before XEP-0430. Elements in it are
// read like their "urn:xmpp:inbox:1" counterparts and never written.
inline QString legacyInboxNamespace() { return QStringLiteral("erlang-solutions.com:xmpp:inbox:0"); }

} // namespace vexal
