/*
 * Starts a server by running a script against a temporary directory, and stops it with the same
 * script from the destructor. The directory is what links the calls: start, adduser and stop each
 * name it, and address() reads the port from a file in it. runBenchmarksWithServer keeps the
 * server on its stack while the benchmarks run and publishes it through the caller's pointer
 * meanwhile.
 */
#include "bench_server.h"

#include <QFile>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <cstdio>

#include <stdexcept>

BenchServer::BenchServer() {
    if (!directory_.isValid())
        throw std::runtime_error("no temporary directory for the server");
    // Floods of thousands of archived messages would measure the server's file store.
    run({QStringLiteral("start"), directory_.path(), QStringLiteral("--fresh"), QStringLiteral("--archive-in-memory")});
}

BenchServer::~BenchServer() {
    try {
        run({QStringLiteral("stop"), directory_.path()});
    } catch (...) {
        // The server goes with the directory in any case.
    }
}

QString BenchServer::address() const {
    QFile file(directory_.path() + QStringLiteral("/port"));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("the server wrote no port");
    return QStringLiteral("localhost:") + QString::fromLatin1(file.readAll()).trimmed();
}

QString BenchServer::addUser(const QString &name, const QString &password) const {
    run({QStringLiteral("adduser"), directory_.path(), name, password});
    return name + QStringLiteral("@localhost");
}

// Blocks until the script ends, for at most 60 seconds; a timeout, a crash and a non-zero exit
// code all end in the same exception.
void BenchServer::run(const QStringList &arguments) {
    QProcess script;
    script.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    script.start(QStringLiteral(OSTREL_TEST_SERVER_SCRIPT), arguments);
    if (!script.waitForFinished(60000) || script.exitStatus() != QProcess::NormalExit || script.exitCode() != 0)
        throw std::runtime_error("scripts/test-server " + arguments.join(u' ').toStdString() + " failed");
}

int runBenchmarksWithServer(const char *program, BenchServer *&server) {
    try {
        BenchServer local;
        server = &local;
        // OpenSSL takes its default CA file from this variable, so it is set before any benchmark
        // runs.
        qputenv("SSL_CERT_FILE", local.caFile().toUtf8());
        benchmark::RunSpecifiedBenchmarks();
        server = nullptr;
    } catch (const std::exception &error) {
        server = nullptr;
        std::fprintf(stderr, "%s: %s\n", program, error.what());
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
