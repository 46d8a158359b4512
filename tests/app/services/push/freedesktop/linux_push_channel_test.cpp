/*
 * Checks what LinuxPushChannel answers when neither bus can be reached. Tables pair a method and
 * its argument with the expected result or error code, and a channel built by the fixture on two
 * dead connections takes the rows in turn. Badge counts leave through a callback rather than in
 * the answer, so the fixture gathers them in a list.
 */
#include "services/push/freedesktop/linux_push_channel.h"

#include "run_task.h"

#include <QDBusConnection>
#include <QList>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <optional>

namespace ostrel {
namespace {

using testing::runTask;

// A bus connection that never connects: these tests reach no desktop.
QDBusConnection noBus(const QString &name) {
    // connectToBus returns the connection already registered under a name, so the two buses need
    // different names.
    return QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/ostrel-test-bus"), name);
}

class LinuxPushChannelAnswers : public ::testing::Test {
protected:
    ~LinuxPushChannelAnswers() override {
        // Frees both names, so that the next test's fixture connects anew.
        QDBusConnection::disconnectFromBus(QStringLiteral("push-session"));
        QDBusConnection::disconnectFromBus(QStringLiteral("push-system"));
    }

    // Declared before the channel, whose callback writes to it, so that it is built first and
    // destroyed last.
    QList<qint64> badges;
    LinuxPushChannel channel{[this](qint64 count) { badges << count; }, noBus(QStringLiteral("push-session")),
                             noBus(QStringLiteral("push-system"))};
};

TEST_F(LinuxPushChannelAnswers, AnswersEachMethodAsADesktopWithoutPushService) {
    struct Answer {
        QString method;
        QVariant argument;
        QVariant result;
        std::optional<qint64> badge;
    };
    // A count of -3 is reported as 0, not left out. The 12 goes in as an int rather than a qint64,
    // so both types have to be accepted. A refused permission is a real false, unlike the invalid
    // QVariant of the other rows.
    const QList<Answer> answers = {
        {QStringLiteral("setBadge"), QVariant::fromValue<qint64>(7), QVariant(), 7},
        {QStringLiteral("setBadge"), QVariant::fromValue<qint64>(-3), QVariant(), 0},
        {QStringLiteral("setBadge"), QVariant(12), QVariant(), 12},
        {QStringLiteral("setAppActive"), QVariant(true), QVariant(), std::nullopt},
        {QStringLiteral("storeNseKeys"),
         QVariantMap{{QStringLiteral("secret"), QStringLiteral("s")}, {QStringLiteral("password"), QStringLiteral("p")}},
         QVariant(), std::nullopt},
        {QStringLiteral("ready"), QVariant(), QVariant(), std::nullopt},
        {QStringLiteral("requestPermission"), QVariant(), QVariant(false), std::nullopt},
        {QStringLiteral("apnsUsesSandbox"), QVariant(), QVariant(), std::nullopt},
    };
    for (const Answer &answer : answers) {
        SCOPED_TRACE(answer.method.toStdString());
        // The rows share one channel. Starting from an empty list, the comparison also fails when
        // a method without a badge reports one.
        badges.clear();
        EXPECT_EQ(runTask(channel.invoke(answer.method, answer.argument)), answer.result);
        EXPECT_EQ(badges, answer.badge ? QList<qint64>{*answer.badge} : QList<qint64>{});
    }
}

TEST_F(LinuxPushChannelAnswers, FailsWhatThisDesktopCannotDo) {
    struct Failure {
        QString method;
        QVariant argument;
        QString code;
    };
    const QList<Failure> failures = {
        {QStringLiteral("getToken"), QVariant(), QStringLiteral("unavailable")},
        {QStringLiteral("registerForPush"), QVariant(), QStringLiteral("unimplemented")},
        // No session bus: the notification cannot be shown.
        {QStringLiteral("showLocal"),
         QVariantMap{{QStringLiteral("title"), QStringLiteral("Anna")},
                     {QStringLiteral("body"), QStringLiteral("Hi")},
                     {QStringLiteral("jid"), QStringLiteral("anna@example.org")},
                     {QStringLiteral("id"), QStringLiteral("m1")}},
         QStringLiteral("org.freedesktop.DBus.Error.Disconnected")},
    };
    for (const Failure &failure : failures) {
        SCOPED_TRACE(failure.method.toStdString());
        try {
            runTask(channel.invoke(failure.method, failure.argument));
            ADD_FAILURE() << "no error";
        } catch (const PushPlatformError &error) {
            EXPECT_EQ(error.code(), failure.code);
            // The code is compared exactly, while the message may have any wording but has to be
            // there.
            EXPECT_FALSE(error.message().isEmpty());
        }
    }
}

} // namespace
} // namespace ostrel
