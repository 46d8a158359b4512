/*
 * Leaves the parsing to vexal and catches its address exception, so callers can pass half-typed
 * text without handling errors.
 */
#include "presentation/login/service_domain.h"

#include "vexal/connection/server_address.h"
#include "vexal/connection/server_address_exception.h"

namespace ostrel {

QString serviceDomainOf(const QString &serverAddress) {
    try {
        return vexal::ServerAddress::fromText(serverAddress).bracketedHost();
    } catch (const vexal::ServerAddressException &) {
        return serverAddress;
    }
}

} // namespace ostrel
