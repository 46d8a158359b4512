#pragma once

#include <QObject>
#include <QString>

namespace ostrel {

// The login screen's decisions, for the QML view: whether a submit goes
// through and with what (loginRequest), and the texts derived from the
// service domain. The view binds busy and the domain, calls submit on Enter
// or "Sign in" and forwards `submitted` to the root's login action.
class LoginForm : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool busy READ busy WRITE setBusy NOTIFY busyChanged)
    Q_PROPERTY(QString serviceDomain READ serviceDomain WRITE setServiceDomain NOTIFY
                   serviceDomainChanged)
    Q_PROPERTY(QString productName READ productName WRITE setProductName NOTIFY productNameChanged)
    Q_PROPERTY(QString wordmarkSuffix READ wordmarkSuffix NOTIFY wordmarkSuffixChanged)
    Q_PROPERTY(QString endpoint READ endpoint NOTIFY serviceDomainChanged)

public:
    explicit LoginForm(QObject *parent = nullptr);

    bool busy() const { return busy_; }
    void setBusy(bool busy);
    QString serviceDomain() const { return serviceDomain_; }
    void setServiceDomain(const QString &domain);
    QString productName() const { return productName_; }
    void setProductName(const QString &name);
    QString wordmarkSuffix() const;
    QString endpoint() const;

    // True when the fields made a login request; it is then emitted as
    // `submitted`. The recovery code arrives as typed, with the restore flag.
    Q_INVOKABLE bool submit(const QString &userName, const QString &password,
                            bool restoreFromRecoveryCode, const QString &recoveryCode);

    // The recovery code field shows what the user types upper-cased.
    Q_INVOKABLE QString recoveryCodeInput(const QString &typed) const;

Q_SIGNALS:
    void busyChanged();
    void serviceDomainChanged();
    void productNameChanged();
    void wordmarkSuffixChanged();
    // recoveryCode is "" when there is none.
    void submitted(const QString &address, const QString &password, const QString &host,
                   const QString &recoveryCode);

private:
    bool busy_ = false;
    QString serviceDomain_;
    QString productName_ = QStringLiteral("Ostrel");
};

} // namespace ostrel
