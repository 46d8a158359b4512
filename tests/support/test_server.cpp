/*
 * Finds the local test server through files in its directory and controls it through a script. The
 * environment picks the server kind, the kind picks the directory, and port, CA file and script
 * calls all start from that directory. Nothing is cached, so a port is read afresh on each call.
 */
#include "test_server.h"

#include <QFile>
#include <QProcess>
#include <QUuid>

#include <stdexcept>

namespace ostrel::testing {

TestServer::Kind TestServer::kind() {
    const QByteArray name = qgetenv("OSTREL_TEST_SERVER");
    // An unset variable and an empty one both read as empty here and select Prosody.
    if (name.isEmpty() || name == "prosody")
        return Kind::Prosody;
    if (name == "ejabberd")
        return Kind::Ejabberd;
    throw std::runtime_error("OSTREL_TEST_SERVER names no known server: " + name.toStdString());
}

QString TestServer::directory() {
    return kind() == Kind::Ejabberd ? QStringLiteral(OSTREL_TEST_EJABBERD_DIR) : QStringLiteral(OSTREL_TEST_SERVER_DIR);
}

quint16 TestServer::port() { return portIn(directory()); }

quint16 TestServer::portIn(const QString &directory) {
    QFile file(directory + QStringLiteral("/port"));
    bool ok = false;
    // A file that cannot be opened leaves ok false, just as text that is no number does; trimming
    // lets "50123\n" read as 50123.
    const int port = file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).trimmed().toInt(&ok) : 0;
    // The range check also keeps the cast below from cutting off bits.
    if (!ok || port < 1 || port > 65535)
        throw std::runtime_error("the test server has not written its port to " + file.fileName().toStdString());
    return static_cast<quint16>(port);
}

QString TestServer::address(const QString &host) { return host + u':' + QString::number(port()); }

QString TestServer::caFile() { return directory() + QStringLiteral("/ca.crt"); }

QString TestServer::uniqueUser(const QString &prefix) {
    // Id128 gives 32 hex digits without braces or hyphens; the first 12 precede the version digit,
    // so all of them are random.
    return prefix + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

namespace {

void runScript(const QStringList &arguments, const std::string &what) {
    QProcess script;
    script.start(QStringLiteral(OSTREL_TEST_SERVER_SCRIPT), arguments);
    // Blocks for up to 30 s without running the caller's event loop. A script that cannot start,
    // times out, crashes or exits with a nonzero code ends in the exception.
    if (!script.waitForFinished(30000) || script.exitStatus() != QProcess::NormalExit || script.exitCode() != 0)
        throw std::runtime_error("could not " + what + ": " + script.readAllStandardError().toStdString());
}

} // namespace

void TestServer::addUser(const QString &jid, const QString &password) {
    runScript({QStringLiteral("adduser"), directory(), jid, password}, "add " + jid.toStdString());
}

void TestServer::stop() { runScript({QStringLiteral("stop"), directory()}, "stop the server"); }

void TestServer::start() {
    const QString server = kind() == Kind::Ejabberd ? QStringLiteral("ejabberd") : QStringLiteral("prosody");
    runScript({QStringLiteral("start"), directory(), QStringLiteral("--server"), server}, "start the server");
}

} // namespace ostrel::testing
