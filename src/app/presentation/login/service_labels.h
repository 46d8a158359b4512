#pragma once

#include <QString>

namespace ostrel {

// The part of the service domain the wordmark shows after the product name:
// ".chat" for "Ostrel" on "ostrel.chat". A domain that does not begin with the
// product name (in any letter case) adds nothing, since "Ostrel" followed by
// the tail of an unrelated domain would name a host that does not exist; the
// "Connect to" line shows the domain anyway.
QString wordmarkSuffix(const QString &productName, const QString &serviceDomain);

// The WebSocket endpoint of the service, as the login screen shows it; a port
// in the address appears in the URL unless it is the default one.
QString websocketEndpoint(const QString &serviceDomain);

} // namespace ostrel
