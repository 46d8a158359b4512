#pragma once

#include <QString>

namespace ostrel::testing {

// The local Prosody the integration tests run against (scripts/test-server,
// started by the CTest fixture). Tests create their own accounts.
class TestServer {
public:
    static QString directory();
    // The CA that signed the server's certificate.
    static QString caFile();
    // A fresh user name, so tests never share an account.
    static QString uniqueUser(const QString &prefix);
    // Adds an account; `jid` is name@host with host localhost or sha256.localhost.
    // Throws std::runtime_error when the server refuses.
    static void addUser(const QString &jid, const QString &password);
};

} // namespace ostrel::testing
