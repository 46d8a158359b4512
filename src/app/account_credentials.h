#pragma once

#include <QString>

#include <optional>

namespace ostrel {

// Who signs in: the account, its password, the server host to connect to
// and the recovery code typed at login (none when nothing was typed).
struct AccountCredentials {
    QString jid{};
    QString password{};
    QString host{};
    std::optional<QString> recoveryCode{};
};

} // namespace ostrel
