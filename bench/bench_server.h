#pragma once

#include <QString>
#include <QTemporaryDir>

// A private server for one benchmark run (scripts/test-server on a free
// loopback port), stopped when the object goes.
class BenchServer {
public:
    BenchServer();
    ~BenchServer();

    BenchServer(const BenchServer &) = delete;
    BenchServer &operator=(const BenchServer &) = delete;

    QString caFile() const { return directory_.path() + QStringLiteral("/ca.crt"); }
    // The server address clients are given: localhost and the server's port.
    QString address() const;
    // Adds name@localhost (or sets its password) and returns its bare JID.
    QString addUser(const QString &name, const QString &password) const;

private:
    static void run(const QStringList &arguments);
    QTemporaryDir directory_;
};

// Runs the registered benchmarks with a private server that `server` points
// at meanwhile; the exit code of the program.
int runBenchmarksWithServer(const char *program, BenchServer *&server);
