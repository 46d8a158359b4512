#pragma once

#include <QString>

namespace ostrel::testing {

// The local XMPP server the integration tests run against (scripts/test-server,
// started by a CTest fixture). Prosody by default; a run registered with
// OSTREL_TEST_SERVER=ejabberd talks to the fixture's ejabberd instead.
// Tests create their own accounts.
class TestServer {
public:
    enum class Kind { Prosody, Ejabberd };
    // The server this run was registered for; throws on an unknown name.
    static Kind kind();
    static QString directory();
    // The WebSocket port the server chose at its start (scripts/test-server
    // takes a free one; never assume 443).
    static quint16 port();
    // The port scripts/test-server wrote for the server of `directory`.
    static quint16 portIn(const QString &directory);
    // The server address a client is given for accounts on `host`: "host:port".
    static QString address(const QString &host = QStringLiteral("localhost"));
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
