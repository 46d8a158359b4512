#include "test_server.h"

#include <QProcess>
#include <QUuid>

#include <stdexcept>

namespace ostrel::testing {

QString TestServer::directory() { return QStringLiteral(OSTREL_TEST_SERVER_DIR); }

QString TestServer::caFile() { return directory() + QStringLiteral("/ca.crt"); }

QString TestServer::uniqueUser(const QString &prefix) {
    return prefix + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

void TestServer::addUser(const QString &jid, const QString &password) {
    QProcess script;
    script.start(QStringLiteral(OSTREL_TEST_SERVER_SCRIPT), {QStringLiteral("adduser"), directory(), jid, password});
    if (!script.waitForFinished(30000) || script.exitStatus() != QProcess::NormalExit || script.exitCode() != 0) {
        throw std::runtime_error("could not add " + jid.toStdString() + ": " +
                                 script.readAllStandardError().toStdString());
    }
}

} // namespace ostrel::testing
