#pragma once

#include <QString>

namespace ostrel {

// The domain of the service behind a server address ("HOST" or "HOST:PORT"):
// the host without its port, which is what a bare user name is completed with
// and what the wordmark shows. An address that cannot be read is returned as
// it is; signing in then reports what is wrong with it.
QString serviceDomainOf(const QString &serverAddress);

} // namespace ostrel
