/*
 * Controls the suite's server by running the test-server script as a child process, one command
 * per call, each given the server's directory. addUser, stop and start go through runScript, which
 * waits for the script to exit and throws when it reports failure; port and caFile are derived
 * from the same directory.
 */
#include "fault_server.h"

#include "test_server.h"
#include "wait_until.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <stdexcept>

namespace ostrel::testing {

namespace {

void runScript(const QStringList &arguments, const std::string &what) {
    QProcess script;
    auto environment = QProcessEnvironment::systemEnvironment();
    // Overrides an inherited value, so a server started from here runs with the time-out the tests
    // calculate with.
    environment.insert(QStringLiteral("OSTREL_TEST_SERVER_READ_TIMEOUT"),
                       QString::number(FaultServer::kReadTimeoutSeconds));
    script.setProcessEnvironment(environment);
    script.start(QStringLiteral(OSTREL_TEST_SERVER_SCRIPT), arguments);
    // The event loop keeps running meanwhile: the clients and the proxy go on.
    waitUntil([&] { return script.state() == QProcess::NotRunning; }, std::chrono::seconds(40));
    // A crash counts as a failure whatever the exit code is; the script's error output goes into
    // the exception.
    if (script.exitStatus() != QProcess::NormalExit || script.exitCode() != 0)
        throw std::runtime_error("could not " + what + ": " + script.readAllStandardError().toStdString());
}

} // namespace

QString FaultServer::directory() { return QStringLiteral(OSTREL_FAULT_SERVER_DIR); }

quint16 FaultServer::port() { return TestServer::portIn(directory()); }

QString FaultServer::caFile() { return directory() + QStringLiteral("/ca.crt"); }

void FaultServer::addUser(const QString &jid, const QString &password) {
    runScript({QStringLiteral("adduser"), directory(), jid, password}, "add " + jid.toStdString());
}

void FaultServer::stop() { runScript({QStringLiteral("stop"), directory()}, "stop the server"); }

void FaultServer::start() { runScript({QStringLiteral("start"), directory()}, "start the server"); }

} // namespace ostrel::testing
