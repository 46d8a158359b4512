/*
 * Drives the login form as the view does: a submit is either turned down with false or announced
 * by a signal carrying address, password, host and code. The fixture sets the service domain first
 * and then records each announced request as a list of four texts. The same domain also feeds the
 * wordmark and the endpoint shown to the user.
 */
#include "presentation/login/login_form.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <vector>

namespace ostrel {
namespace {

class LoginFormTest : public ::testing::Test {
protected:
    LoginFormTest() {
        form.setServiceDomain(QStringLiteral("ostrel.chat"));
        QObject::connect(&form, &LoginForm::submitted,
                         [this](const QString &address, const QString &password,
                                const QString &host, const QString &code) {
                             submits.push_back({address, password, host, code});
                         });
    }

    LoginForm form;
    std::vector<QStringList> submits;
};

TEST_F(LoginFormTest, EmitsTheRequestWithAnEmptyTextForNoCode) {
    // The restore box is ticked but the code is blank, so the signal carries an empty text; a
    // signal argument of type QString has no separate state for "no code".
    EXPECT_TRUE(form.submit(QStringLiteral("alice"), QStringLiteral("pw"), true, QStringLiteral(" ")));
    EXPECT_TRUE(form.submit(QStringLiteral("alice"), QStringLiteral("pw"), true, QStringLiteral("K7Q2")));
    // An empty password is refused and emits nothing, which is why just two requests are recorded.
    EXPECT_FALSE(form.submit(QStringLiteral("alice"), QString(), false, QString()));

    const std::vector<QStringList> expected = {
        {QStringLiteral("alice@ostrel.chat"), QStringLiteral("pw"), QStringLiteral("ostrel.chat"), QString()},
        {QStringLiteral("alice@ostrel.chat"), QStringLiteral("pw"), QStringLiteral("ostrel.chat"), QStringLiteral("K7Q2")},
    };
    EXPECT_EQ(submits, expected);
}

TEST_F(LoginFormTest, RefusesWhileBusy) {
    form.setBusy(true);
    EXPECT_FALSE(form.submit(QStringLiteral("alice"), QStringLiteral("pw"), false, QString()));
    EXPECT_TRUE(submits.empty());
    form.setBusy(false);
    // The attempt refused while busy was not queued: the single recorded request comes from this
    // call.
    EXPECT_TRUE(form.submit(QStringLiteral("alice"), QStringLiteral("pw"), false, QString()));
    EXPECT_EQ(submits.size(), 1u);
}

TEST_F(LoginFormTest, WordmarkAndEndpointFollowTheDomain) {
    int suffixChanges = 0;
    // Connected after the fixture set its domain, so the count starts with the change from .chat
    // to .im.
    QObject::connect(&form, &LoginForm::wordmarkSuffixChanged, [&] { ++suffixChanges; });
    EXPECT_EQ(form.wordmarkSuffix(), QStringLiteral(".chat"));
    form.setServiceDomain(QStringLiteral("ostrel.im"));
    EXPECT_EQ(form.wordmarkSuffix(), QStringLiteral(".im"));
    EXPECT_EQ(form.endpoint(), QStringLiteral("wss://ostrel.im/xmpp-websocket"));
    EXPECT_EQ(suffixChanges, 1);
    // A port shows in the endpoint, never in the wordmark.
    form.setServiceDomain(QStringLiteral("ostrel.im:5443"));
    EXPECT_EQ(form.wordmarkSuffix(), QStringLiteral(".im"));
    EXPECT_EQ(form.endpoint(), QStringLiteral("wss://ostrel.im:5443/xmpp-websocket"));
}

} // namespace
} // namespace ostrel
