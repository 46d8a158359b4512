// The program's side of the notification bridge against a channel the test
// plays the native side of.
#include "services/push/ostrel_push.h"

#include "fake_push_channel.h"
#include "run_task.h"
#include "vexal/log/log.h"

#include <QVariantMap>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

namespace ostrel {
namespace {

using testing::FakePushChannel;
using testing::runTask;

// One bridge on a fake channel, with the log lines gathered in a list. Members are destroyed in
// reverse order, so `push` goes before the channel it was built on, and `log` before the list it
// writes to.
class OstrelPushTest : public ::testing::Test {
protected:
    // What the native side reports; the handler must be there.
    void fromNative(const QString &method, const QVariant &argument = {}) {
        // A failed ASSERT leaves only this helper; the test itself goes on and is marked as
        // failed.
        ASSERT_TRUE(channel.handler);
        channel.fromNative(method, argument);
    }

    // Takes QVariants rather than strings, so that a test can put a number where text belongs.
    static QVariantMap reply(QVariant jid, QVariant text) {
        return {{QStringLiteral("jid"), std::move(jid)}, {QStringLiteral("text"), std::move(text)}};
    }

    // Searches all lines since the test began, so the text has to be specific to the step being
    // checked.
    bool logged(const QString &text) const {
        return std::any_of(logLines.begin(), logLines.end(), [&](const QString &line) { return line.contains(text); });
    }

    FakePushChannel channel;
    OstrelPush push{channel};
    QStringList logLines;
    // fromUtf8 copies the line, so the list does not depend on how long the view stays valid.
    vexal::Log log{[this](std::string_view line) { logLines.append(QString::fromUtf8(line.data(), qsizetype(line.size()))); }};
};

TEST_F(OstrelPushTest, SendsEachCallWithItsArgument) {
    runTask(push.setBadge(-3));
    runTask(push.setBadge(7));
    runTask(push.setAppActive(true));
    runTask(push.showLocal(QStringLiteral("hi"), QStringLiteral("bob@example.org"), QStringLiteral("m1"),
                           QStringLiteral("Bob")));
    runTask(push.storeNseKeys(QStringLiteral("pw"), QStringLiteral("KEY")));

    ASSERT_EQ(channel.methods(), (QStringList{"setBadge", "setBadge", "setAppActive", "showLocal", "storeNseKeys"}));
    EXPECT_EQ(channel.calls[0].argument.toLongLong(), 0) << "a negative count is sent as 0";
    EXPECT_EQ(channel.calls[1].argument.toLongLong(), 7);
    EXPECT_EQ(channel.calls[2].argument, QVariant(true));
    // showLocal() takes the body, JID, id and title in that order; four different values show that
    // each lands under its own key.
    EXPECT_EQ(channel.calls[3].argument.toMap(), (QVariantMap{{"title", "Bob"},
                                                              {"body", "hi"},
                                                              {"jid", "bob@example.org"},
                                                              {"id", "m1"}}));
    // The password is the first parameter and the secret the second, so a swap of the two would
    // fail here.
    EXPECT_EQ(channel.calls[4].argument.toMap(), (QVariantMap{{"secret", "KEY"}, {"password", "pw"}}));
}

TEST_F(OstrelPushTest, APlatformFailureIsLoggedAndAnyOtherPassesOn) {
    // Pairs the method name that the channel sees, which also appears in the log line, with the
    // call that sends it.
    const std::pair<QString, std::function<QCoro::Task<>(OstrelPush &)>> calls[]{
        {"setBadge", [](OstrelPush &p) { return p.setBadge(2); }},
        {"setAppActive", [](OstrelPush &p) { return p.setAppActive(false); }},
        {"showLocal", [](OstrelPush &p) { return p.showLocal("b", "j", "i", "t"); }},
        {"storeNseKeys", [](OstrelPush &p) { return p.storeNseKeys("pw", "KEY"); }},
    };
    for (const auto &[method, call] : calls) {
        SCOPED_TRACE(method.toStdString());
        // A platform failure ends in the log, with its code and message, and the caller sees a
        // normal return.
        channel.platformFailures.insert(method, {QStringLiteral("E17"), QStringLiteral("no notification server")});
        EXPECT_NO_THROW(runTask(call(push)));
        EXPECT_TRUE(logged(QStringLiteral("[push] ") + method + QStringLiteral(" failed: E17 no notification server")));

        channel.platformFailures.clear();
        // The same method now fails with another kind of exception, which has to reach the caller.
        channel.otherFailures = {method};
        EXPECT_THROW(runTask(call(push)), std::runtime_error);
        channel.otherFailures.clear();
    }
}

TEST_F(OstrelPushTest, TheHandlerIsInstalledOnceAndReadySentOnceEvenWhenItFails) {
    // With `ready` failing, a bridge that noted only its success would send it again on one of the
    // later calls.
    channel.platformFailures.insert(QStringLiteral("ready"), {QStringLiteral("E1"), QStringLiteral("not yet")});
    // Building the bridge installs nothing; the handler comes with _ensureHandler().
    EXPECT_FALSE(channel.handler);
    push._ensureHandler();
    EXPECT_TRUE(channel.handler);
    push.listenTaps([](const QString &) {});
    push.listenReplies([](const QString &, const QString &) {});
    push.listenSystemResume([] {});
    push._ensureHandler();
    EXPECT_EQ(channel.methods(), QStringList{"ready"});
}

TEST_F(OstrelPushTest, TapsWithoutAListenerWaitForTheNextOneInArrivalOrder) {
    push._ensureHandler();
    // Nobody listens yet, so the taps are kept for later.
    fromNative(QStringLiteral("tapped"), QStringLiteral("a@example.org"));
    fromNative(QStringLiteral("tapped"), QString());
    fromNative(QStringLiteral("tapped"), QStringLiteral("b@example.org"));

    QStringList tapped;
    // The waiting taps are handed over inside listenTaps(), so the list is already filled when it
    // returns.
    push.listenTaps([&](const QString &jid) { tapped.append(jid); });
    EXPECT_EQ(tapped, (QStringList{"a@example.org", "b@example.org"})) << "an empty tap is ignored";
    fromNative(QStringLiteral("tapped"), QStringLiteral("c@example.org"));
    // The third is c, passed straight on; a and b were taken off the queue and do not come again.
    EXPECT_EQ(tapped.size(), 3);

    // No listener again (the account signed out): the next tap waits.
    push.listenTaps({});
    fromNative(QStringLiteral("tapped"), QStringLiteral("d@example.org"));
    QStringList later;
    push.listenTaps([&](const QString &jid) { later.append(jid); });
    EXPECT_EQ(later, QStringList{"d@example.org"});
    // The first listener was removed before d arrived, so its list stays at a, b and c.
    EXPECT_EQ(tapped.size(), 3);
}

TEST_F(OstrelPushTest, RepliesAreTrimmedAndBlankOrMalformedOnesDropped) {
    push._ensureHandler();
    const QVariant replies[]{
        reply(QStringLiteral("a@example.org"), QStringLiteral("   ")),    // blank: dropped
        reply(QStringLiteral(""), QStringLiteral("hello")),               // no JID: dropped
        reply(42, QStringLiteral("hello")),                               // JID not a string: dropped
        reply(QStringLiteral("a@example.org"), 42),                       // text not a string: dropped
        QVariantMap{{QStringLiteral("jid"), QStringLiteral("a@example.org")}}, // no text: dropped
        QStringLiteral("a@example.org"),                                  // not a map: dropped
        reply(QStringLiteral("a@example.org"), QStringLiteral("  on my way \n")),
        reply(QStringLiteral("b@example.org"), QStringLiteral("ok")),
    };
    // All eight are sent before there is a listener, so this covers the waiting replies as well:
    // the two good ones are kept and come out in order of arrival.
    for (const QVariant &argument : replies)
        fromNative(QStringLiteral("replied"), argument);

    std::vector<std::pair<QString, QString>> received;
    push.listenReplies([&](const QString &jid, const QString &text) { received.emplace_back(jid, text); });
    const std::vector<std::pair<QString, QString>> expected{{"a@example.org", "on my way"}, {"b@example.org", "ok"}};
    EXPECT_EQ(received, expected);
}

TEST_F(OstrelPushTest, SystemResumeReachesTheRegisteredListenerOnly) {
    push._ensureHandler();
    fromNative(QStringLiteral("systemResume")); // nobody listens: nothing happens
    int resumes = 0;
    push.listenSystemResume([&] { ++resumes; });
    EXPECT_EQ(resumes, 0) << "a resume is not queued";
    fromNative(QStringLiteral("systemResume"));
    EXPECT_EQ(resumes, 1);
    // An empty function removes the listener, so the next resume is dropped and the count stays at
    // 1.
    push.listenSystemResume({});
    fromNative(QStringLiteral("systemResume"));
    EXPECT_EQ(resumes, 1);
}

TEST_F(OstrelPushTest, TheTokenComesOnlyWithPermission) {
    struct Case {
        const char *name;
        QVariant permission;
        std::optional<std::pair<QString, QString>> failure; // of requestPermission
        std::optional<QString> token;
        QString logLine;
    };
    // A missing answer counts as a refusal. The failed case has true as its answer, so only the
    // failure can be what holds the token back.
    const Case cases[]{
        {"granted", true, std::nullopt, QStringLiteral("tok-1"), {}},
        {"refused", false, std::nullopt, std::nullopt, {}},
        {"no answer", QVariant(), std::nullopt, std::nullopt, {}},
        {"failed", true, std::pair<QString, QString>{"E5", "denied by policy"}, std::nullopt,
         QStringLiteral("[push] native failed: E5 denied by policy")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each row, so that methods() below speaks of this row alone.
        channel.calls.clear();
        channel.platformFailures.clear();
        channel.answers = {{QStringLiteral("requestPermission"), c.permission},
                           {QStringLiteral("getToken"), QStringLiteral("tok-1")}};
        if (c.failure)
            channel.platformFailures.insert(QStringLiteral("requestPermission"), *c.failure);
        EXPECT_EQ(runTask(push.ensureToken()), c.token);
        // The fake has a token ready in every row, so this checks that it is not even asked for
        // without permission.
        EXPECT_EQ(channel.methods().contains(QStringLiteral("getToken")), c.token.has_value());
        if (!c.logLine.isEmpty()) {
            EXPECT_TRUE(logged(c.logLine));
        }
    }

    // Permission is granted this time and getToken itself fails, which also ends in a log line and
    // no token.
    channel.platformFailures = {{QStringLiteral("getToken"), {QStringLiteral("E6"), QStringLiteral("no token")}}};
    channel.answers[QStringLiteral("requestPermission")] = true;
    EXPECT_EQ(runTask(push.ensureToken()), std::nullopt);
    EXPECT_TRUE(logged(QStringLiteral("[push] native failed: E6 no token")));
}

TEST_F(OstrelPushTest, TheSandboxIsAssumedUnlessTheNativeSideSaysOtherwise) {
    EXPECT_TRUE(runTask(push.apnsUsesSandbox())) << "no answer";
    channel.answers[QStringLiteral("apnsUsesSandbox")] = false;
    EXPECT_FALSE(runTask(push.apnsUsesSandbox()));
    channel.platformFailures.insert(QStringLiteral("apnsUsesSandbox"), {QStringLiteral("E1"), QStringLiteral("x")});
    // The answer false from above is still set, yet the failure brings the assumed true back.
    EXPECT_TRUE(runTask(push.apnsUsesSandbox())) << "failure";
}

TEST_F(OstrelPushTest, GoingAwayLeavesTheChannelWithoutAHandler) {
    {
        // A second bridge on the fixture's channel. The fixture's own has installed no handler, so
        // the one seen here is from this bridge.
        OstrelPush shortLived(channel);
        shortLived._ensureHandler();
        EXPECT_TRUE(channel.handler);
    }
    // The channel outlives the bridge, and a handler left behind could call into a destroyed
    // object.
    EXPECT_FALSE(channel.handler);
}

} // namespace
} // namespace ostrel
