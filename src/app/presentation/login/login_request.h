#pragma once

#include <QString>

#include <optional>

namespace ostrel {

// What the login screen's fields hold when the user submits.
struct LoginFields {
    QString userName;
    QString password;
    bool restoreFromRecoveryCode = false;
    QString recoveryCode;
};

// What the root's login action receives.
struct LoginRequest {
    QString address;
    QString password;
    QString host;
    std::optional<QString> recoveryCode;

    bool operator==(const LoginRequest &) const = default;
};

// The login screen's submit rule: nothing while a connection attempt runs or
// while the user name or the password is empty. `serviceDomain` is the server
// address (a port may follow the host) and is passed on as the host; a bare
// user name is completed with the host alone. The password is taken as typed:
// blanks are legal in a password.
std::optional<LoginRequest> loginRequest(const LoginFields &fields, bool busy,
                                         const QString &serviceDomain);

} // namespace ostrel
