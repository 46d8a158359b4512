#pragma once

#include <QString>

namespace ostrel::testing {

// The suite's own Prosody (scripts/test-server in a folder of its own, started
// by the CTest fixture xmpp_server_faults) with a short read time-out, so that
// a client that goes quiet is dropped within seconds instead of half an hour.
class FaultServer {
public:
    // Seconds of silence before the server asks for an ack; as many again
    // without an answer and it drops the connection.
    static constexpr int kReadTimeoutSeconds = OSTREL_FAULT_READ_TIMEOUT;

    static QString directory();
    static quint16 port();
    static QString caFile();
    static void addUser(const QString &jid, const QString &password);
    // A restart keeping accounts and data, with the same settings.
    static void stop();
    static void start();
};

} // namespace ostrel::testing
