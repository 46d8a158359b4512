#pragma once

#include <QString>

namespace ostrel {

// The raw IQ that registers this device's push token with the account's server.
QString registerIq(const QString &id, bool sandbox, const QString &token);

} // namespace ostrel
