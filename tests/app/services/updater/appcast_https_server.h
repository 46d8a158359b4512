#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QSslCertificate>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace ostrel::testing {

// A small HTTPS server on 127.0.0.1 serving appcast feeds
// (appcast_server.py), with a certificate authority made for the occasion by
// openssl. Only that authority vouches for the server's certificate.
class AppcastHttpsServer {
public:
    // Starts the server; `ready()` tells whether that worked.
    AppcastHttpsServer();
    ~AppcastHttpsServer();

    bool ready() const { return port_ != 0; }
    QString failure() const { return failure_; }

    // Puts a file at /name.
    void serve(const QString &name, const QByteArray &content);
    QString url(const QString &path) const;
    QList<QSslCertificate> authority() const { return authority_; }

private:
    bool makeCertificates();
    bool run(const QString &program, const QStringList &arguments);

    QTemporaryDir folder_;
    QProcess server_;
    quint16 port_ = 0;
    QList<QSslCertificate> authority_;
    QString failure_;
};

// A port on 127.0.0.1 where nothing listens.
quint16 closedLoopbackPort();

} // namespace ostrel::testing
