#pragma once

#include <QString>

namespace vexal {

// Gives an outgoing top-level element the client namespace, which RFC 7395
// requires on every stanza: an empty xmlns becomes "jabber:client", a missing
// one is added, framing elements ("open", "close") and elements with their own
// namespace are left as they are.
QString ensureWsStanzaNamespace(const QString &text);

} // namespace vexal
