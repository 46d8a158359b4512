#include "test_server.h"

#include <QFile>
#include <QProcess>
#include <QUuid>

#include <stdexcept>

namespace ostrel::testing {

QString TestServer::directory() { return QStringLiteral(OSTREL_TEST_SERVER_DIR); }

quint16 TestServer::port() {
    QFile file(directory() + QStringLiteral("/port"));
    bool ok = false;
    const int port = file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).trimmed().toInt(&ok) : 0;
    if (!ok || port < 1 || port > 65535)
        throw std::runtime_error("the test server has not written its port to " + file.fileName().toStdString());
    return static_cast<quint16>(port);
}

QString TestServer::address(const QString &host) { return host + u':' + QString::number(port()); }

QString TestServer::caFile() { return directory() + QStringLiteral("/ca.crt"); }

QString TestServer::uniqueUser(const QString &prefix) {
    return prefix + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

namespace {

void runScript(const QStringList &arguments, const std::string &what) {
    QProcess script;
    script.start(QStringLiteral(OSTREL_TEST_SERVER_SCRIPT), arguments);
    if (!script.waitForFinished(30000) || script.exitStatus() != QProcess::NormalExit || script.exitCode() != 0)
        throw std::runtime_error("could not " + what + ": " + script.readAllStandardError().toStdString());
}

} // namespace

void TestServer::addUser(const QString &jid, const QString &password) {
    runScript({QStringLiteral("adduser"), directory(), jid, password}, "add " + jid.toStdString());
}

void TestServer::stop() { runScript({QStringLiteral("stop"), directory()}, "stop the server"); }

void TestServer::start() { runScript({QStringLiteral("start"), directory()}, "start the server"); }

} // namespace ostrel::testing
