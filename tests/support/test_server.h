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
    // Adds an account; `jid` is name@host with host localhost, sha256.localhost or plain.localhost.
    // Throws std::runtime_error when the server refuses.
    static void addUser(const QString &jid, const QString &password);
    // Stops and starts the server, keeping its accounts and data (a restart).
    // Only for tests that run alone.
    static void stop();
    static void start();
};

} // namespace ostrel::testing
