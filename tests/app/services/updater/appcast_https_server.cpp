/*
 * Prepares a throwaway certificate authority and a Python feed server, all in the constructor.
 * openssl writes keys and certificates into a temporary folder, and the server process gets their
 * paths and the feeds folder as arguments. It answers with its port on standard output, and only
 * then does ready() become true. After that serve() puts files into the feeds folder and url()
 * builds addresses from the port.
 */
#include "appcast_https_server.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>

namespace ostrel::testing {

// The order matters: the certificates must exist before the server gets their paths. Each early
// return leaves port_ at 0, which is what ready() looks at.
AppcastHttpsServer::AppcastHttpsServer() {
    if (!folder_.isValid() || !QDir(folder_.path()).mkdir(QStringLiteral("feeds"))) {
        failure_ = QStringLiteral("no temporary folder");
        return;
    }
    if (!makeCertificates())
        return;
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty()) {
        failure_ = QStringLiteral("python3 not found");
        return;
    }
    server_.setProgram(python);
    server_.setArguments({QStringLiteral(OSTREL_APPCAST_SERVER_SCRIPT), folder_.filePath(QStringLiteral("server.crt")),
                          folder_.filePath(QStringLiteral("server.key")), folder_.filePath(QStringLiteral("feeds"))});
    // Keeps error output away from the line with the port, and lets it be quoted in failure_
    // below.
    server_.setProcessChannelMode(QProcess::SeparateChannels);
    server_.start();
    if (!server_.waitForStarted(10000)) {
        failure_ = QStringLiteral("the feed server did not start: ") + server_.errorString();
        return;
    }
    // The line may arrive in pieces. Each wait lasts up to 10 seconds and also ends when the
    // process exits, so a dead server does not hang the tests.
    while (!server_.canReadLine() && server_.waitForReadyRead(10000)) {
    }
    const QByteArray line = server_.readLine().trimmed();
    // Empty or non-numeric text converts to 0, which counts as no port.
    port_ = quint16(line.toUInt());
    if (port_ == 0)
        failure_ = QStringLiteral("the feed server did not say its port: ") +
                   QString::fromUtf8(line + server_.readAllStandardError());
}

AppcastHttpsServer::~AppcastHttpsServer() {
    if (server_.state() != QProcess::NotRunning) {
        // Waiting after the kill lets the process end before folder_ is removed; folder_ is
        // declared before server_ and so destroyed after it.
        server_.kill();
        server_.waitForFinished(5000);
    }
}

bool AppcastHttpsServer::run(const QString &program, const QStringList &arguments) {
    QProcess process;
    // The openssl calls name their files without a path, so they land in the temporary folder.
    process.setWorkingDirectory(folder_.path());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        failure_ = program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')) + QStringLiteral(" failed: ") +
                   QString::fromUtf8(process.readAll()) + process.errorString();
        return false;
    }
    return true;
}

bool AppcastHttpsServer::makeCertificates() {
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (openssl.isEmpty()) {
        failure_ = QStringLiteral("openssl not found");
        return false;
    }
    QFile extensions(folder_.filePath(QStringLiteral("server.ext")));
    if (!extensions.open(QIODevice::WriteOnly))
        return false;
    // Clients connect to an IP address, so the certificate must list it as an IP entry for the
    // host check to pass.
    extensions.write("basicConstraints=CA:FALSE\n"
                     "keyUsage=critical,digitalSignature\n"
                     "extendedKeyUsage=serverAuth\n"
                     "subjectAltName=IP:127.0.0.1\n");
    // Flushes the text to disk before openssl reads the file.
    extensions.close();
    // With -nodes the keys are not encrypted, so openssl asks for no passphrase.
    const QStringList ecKey = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
    if (!run(openssl, QStringList{"req", "-x509"} + ecKey +
                          QStringList{"-keyout", "ca.key", "-out", "ca.crt", "-days", "2", "-subj",
                                      "/CN=Ostrel updater test CA", "-addext",
                                      "basicConstraints=critical,CA:TRUE", "-addext",
                                      "keyUsage=critical,keyCertSign,cRLSign"}))
        return false;
    if (!run(openssl, QStringList{"req"} + ecKey +
                          QStringList{"-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1"}))
        return false;
    // The request carries no extensions, so they are added from server.ext on signing.
    if (!run(openssl, {"x509", "-req", "-in", "server.csr", "-CA", "ca.crt", "-CAkey", "ca.key", "-CAcreateserial",
                       "-out", "server.crt", "-days", "2", "-extfile", "server.ext"}))
        return false;
    authority_ = QSslCertificate::fromPath(folder_.filePath(QStringLiteral("ca.crt")));
    if (authority_.isEmpty()) {
        failure_ = QStringLiteral("the test CA cannot be read");
        return false;
    }
    return true;
}

// An existing file of that name is overwritten. The content is flushed when file goes out of
// scope.
void AppcastHttpsServer::serve(const QString &name, const QByteArray &content) {
    QFile file(folder_.filePath(QStringLiteral("feeds/") + name));
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
}

QString AppcastHttpsServer::url(const QString &path) const {
    return QStringLiteral("https://127.0.0.1:%1/%2").arg(port_).arg(path);
}

// Port 0 lets the system pick a free port, which is released again before returning. If listening
// fails, the result is 9.
quint16 closedLoopbackPort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 9;
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace ostrel::testing
