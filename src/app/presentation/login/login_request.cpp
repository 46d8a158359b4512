/*
 * Checks the submitted fields and builds the login request from them, or gives none when the
 * submit must not go through.
 */
#include "presentation/login/login_request.h"

#include "presentation/login/service_domain.h"

namespace ostrel {

std::optional<LoginRequest> loginRequest(const LoginFields &fields, bool busy,
                                         const QString &serviceDomain) {
    if (busy)
        return std::nullopt;
    const QString userName = fields.userName.trimmed();
    if (userName.isEmpty() || fields.password.isEmpty())
        return std::nullopt;

    LoginRequest request;
    request.address = userName.contains(QLatin1Char('@'))
                          ? userName
                          : userName + QLatin1Char('@') + serviceDomainOf(serviceDomain);
    request.password = fields.password;
    request.host = serviceDomain;
    if (fields.restoreFromRecoveryCode) {
        const QString code = fields.recoveryCode.trimmed();
        // A blank code does not stop the login, even with the restore flag set; the request just
        // carries none.
        if (!code.isEmpty())
            request.recoveryCode = code;
    }
    return request;
}

} // namespace ostrel
