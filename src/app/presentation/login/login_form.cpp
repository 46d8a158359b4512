/*
 * Holds the login screen's inputs and works out the derived texts when they are read, leaving the
 * rules to free functions. Nothing derived is cached, so the setters must announce dependent
 * properties themselves. A submit only emits the request; the busy flag stays as the view set it.
 */
#include "presentation/login/login_form.h"

#include "presentation/login/login_request.h"
#include "presentation/login/service_domain.h"
#include "presentation/login/service_labels.h"

namespace ostrel {

LoginForm::LoginForm(QObject *parent) : QObject(parent) {}

void LoginForm::setBusy(bool busy) {
    if (busy_ == busy)
        return;
    busy_ = busy;
    Q_EMIT busyChanged();
}

void LoginForm::setServiceDomain(const QString &domain) {
    if (serviceDomain_ == domain)
        return;
    serviceDomain_ = domain;
    Q_EMIT serviceDomainChanged();
    // The suffix depends on both the domain and the product name, so both setters announce it. The
    // endpoint depends on the domain alone and shares its signal.
    Q_EMIT wordmarkSuffixChanged();
}

void LoginForm::setProductName(const QString &name) {
    if (productName_ == name)
        return;
    productName_ = name;
    Q_EMIT productNameChanged();
    Q_EMIT wordmarkSuffixChanged();
}

QString LoginForm::wordmarkSuffix() const {
    // The namespace is needed: the bare name would find this member, which takes no arguments. The
    // port is removed first, so "ostrel.chat:5443" still shows ".chat".
    return ostrel::wordmarkSuffix(productName_, serviceDomainOf(serviceDomain_));
}

QString LoginForm::endpoint() const {
    return websocketEndpoint(serviceDomain_);
}

bool LoginForm::submit(const QString &userName, const QString &password,
                       bool restoreFromRecoveryCode, const QString &recoveryCode) {
    const auto request = loginRequest({userName, password, restoreFromRecoveryCode, recoveryCode},
                                      busy_, serviceDomain_);
    if (!request)
        return false;
    Q_EMIT submitted(request->address, request->password, request->host,
                     request->recoveryCode.value_or(QString()));
    return true;
}

QString LoginForm::recoveryCodeInput(const QString &typed) const {
    return typed.toUpper();
}

} // namespace ostrel
