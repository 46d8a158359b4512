#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

namespace vexal {

// Credential name -> value ("username", "password", "authzid", ...).
using SASLCredentials = QMap<QString, QString>;

// One SASL mechanism: its name and preference, the credentials it needs, and
// the client side of its exchange. Texts in and out are plain (not Base64).
class Mechanism {
public:
    virtual ~Mechanism() = default;
    Mechanism(const Mechanism &) = delete;
    Mechanism &operator=(const Mechanism &) = delete;

    const QString &name() const noexcept { return name_; }
    // Higher is preferred.
    int priority() const noexcept { return priority_; }
    const QStringList &requiredCredentials() const noexcept { return requiredCredentials_; }
    // Optional credentials default to "".
    const QStringList &optionalCredentials() const noexcept { return optionalCredentials_; }
    // The names of the security options this mechanism understands.
    const QStringList &securityOptions() const noexcept { return securityOptions_; }

    // The initial response.
    virtual QString process() = 0;
    // The response to a decoded challenge. Throws SASLException.
    virtual QString challenge(const QString &challengeText);
    // Takes the prepared credentials and the security option names in force.
    // Throws SASLException when the options forbid this mechanism.
    virtual void setup(const SASLCredentials &credentials, const QStringList &securityOptionNames);
    // Whether the additional data of a success (Base64 text) is acceptable;
    // mechanisms that authenticate the server check it.
    virtual bool verifySuccess(const QString &successText) const;
    // Forgets what the last exchange left behind.
    virtual void reset() {}

    const SASLCredentials &credentials() const noexcept { return credentials_; }
    const QStringList &activeSecurityOptions() const noexcept { return activeSecurityOptions_; }
    // A prepared credential, or "" when it is absent.
    QString credential(const QString &name) const { return credentials_.value(name); }

protected:
    Mechanism(QString name, int priority, QStringList requiredCredentials, QStringList optionalCredentials,
              QStringList securityOptions);

private:
    QString name_;
    int priority_;
    QStringList requiredCredentials_;
    QStringList optionalCredentials_;
    QStringList securityOptions_;
    SASLCredentials credentials_;
    QStringList activeSecurityOptions_;
};

} // namespace vexal
