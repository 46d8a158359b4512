/*
 * Drives LinuxPushChannel against mock desktop services on a private bus and checks what reaches
 * each side. A test typically starts a mock server, opens the channel and shows messages through
 * it, then reads the calls that the mock recorded. In the other direction the mock emits signals,
 * and the test waits for the channel's handler to fill `delivered`. Where a signal names a
 * notification id, the test relies on the mock numbering from 1 in the order of the shows. The
 * environment decides which tests run: the fixture needs the bus-only mode, the last test the
 * no-service mode, and otherwise they skip.
 */
#include "services/push/freedesktop/freedesktop_notifications.h"
#include "services/push/freedesktop/linux_push_channel.h"
#include "services/push/freedesktop/logind_resume_watch.h"

#include "dbus_mock_service.h"
#include "private_bus.h"
#include "run_task.h"
#include "wait_until.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QList>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <memory>

namespace ostrel {
namespace {

using namespace std::chrono_literals;
using testing::DbusMockService;
using testing::PrivateBus;
using testing::runFor;
using testing::runTask;
using testing::waitUntil;

// Runs only inside the private session bus of scripts/with-keyring, so that
// no test ever talks to the developer's own desktop.
bool inMode(const char *mode) {
    // An unset variable reads as an empty array, which matches neither mode, so a plain run skips
    // these tests.
    return qgetenv("OSTREL_TEST_KEYRING") == QByteArray(mode);
}

const QString anna = QStringLiteral("anna@example.org");
const QString boris = QStringLiteral("boris@example.org");

// The argument map of showLocal. The id is made from the body, `one` giving `m-one`, so messages
// stay distinct as long as their bodies are.
QVariantMap message(const QString &jid, const QString &title, const QString &body) {
    return {{QStringLiteral("title"), title},
            {QStringLiteral("body"), body},
            {QStringLiteral("jid"), jid},
            {QStringLiteral("id"), QStringLiteral("m-") + body}};
}

// The fields of one Notify call, in the order of its signature susssasa{sv}i.
struct NotifyCall {
    QString appName;
    uint replacesId;
    QString icon;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
    int timeout;

    static NotifyCall from(const QVariantList &arguments) {
        // A call of another length comes back with empty strings and zero numbers, so that the
        // comparisons in the test fail instead of an index running past the end.
        if (arguments.size() != 8)
            return {};
        // The hints arrive still marshalled, so qdbus_cast unpacks them; toMap() would give an
        // empty map. QtDBus has already turned the array of strings into a QStringList.
        return {arguments[0].toString(),
                arguments[1].toUInt(),
                arguments[2].toString(),
                arguments[3].toString(),
                arguments[4].toString(),
                arguments[5].toStringList(),
                qdbus_cast<QVariantMap>(arguments[6].value<QDBusArgument>()),
                arguments[7].toInt()};
    }
};

// One call of the channel's handler, kept for the checks.
struct Delivered {
    QString method;
    QVariant argument;
};

class FreedesktopServices : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping in SetUp keeps the test body from running, so no mock is started outside the
        // private bus.
        if (!inMode("bus-only"))
            GTEST_SKIP() << "run through scripts/with-keyring --bus-only";
    }

    // Gives the name back, so that the next test's connectToBus makes a connection of its own
    // instead of getting this one.
    ~FreedesktopServices() override { QDBusConnection::disconnectFromBus(QStringLiteral("no-system-bus")); }

    // The capabilities are words separated by spaces, such as `body actions`. They go into the
    // JSON unescaped, so they must hold no quote or backslash.
    std::unique_ptr<DbusMockService> startNotificationServer(const QString &capabilities) {
        auto server = std::make_unique<DbusMockService>(
            DbusMockService::Options{
                .templateName = QStringLiteral("notification_daemon"),
                .busName = FreedesktopNotifications::kService,
                .objectPath = FreedesktopNotifications::kPath,
                .parameters = QStringLiteral(R"({"capabilities": "%1"})").arg(capabilities),
            },
            QDBusConnection::sessionBus());
        // EXPECT, since ASSERT needs a function that returns void. A server that did not start is
        // reported here and still returned.
        EXPECT_TRUE(server->isRunning());
        return server;
    }

    // The channel under test on the private session bus; the system bus is
    // `systemBus`, or none.
    LinuxPushChannel &openChannel(std::optional<QDBusConnection> systemBus = std::nullopt) {
        // value_or evaluates its argument even when a system bus is passed, so the dead connection
        // is made in either case, and the destructor can always drop it by name.
        channel_ = std::make_unique<LinuxPushChannel>(
            [](qint64) {}, QDBusConnection::sessionBus(),
            systemBus.value_or(QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/ostrel-bus"),
                                                             QStringLiteral("no-system-bus"))));
        channel_->setHandler([this](const QString &method, const QVariant &argument) {
            delivered << Delivered{method, argument};
        });
        return *channel_;
    }

    // Waits for the channel's answer, so the ids follow the order of the show() calls. A failure
    // reaches the caller as an exception.
    void show(const QString &jid, const QString &title, const QString &body) {
        runTask(channel_->invoke(QStringLiteral("showLocal"), message(jid, title, body)));
    }

    // Polls the mock until it has recorded at least `atLeast` calls and returns all of them, which
    // may be more, so a test that needs an exact number checks the size as well. The count runs
    // from the server's start: after two shows, the next one is the third call.
    static QList<NotifyCall> notifyCalls(const DbusMockService &server, qsizetype atLeast) {
        QList<QVariantList> calls;
        waitUntil([&] { return (calls = server.calls(QStringLiteral("Notify"))).size() >= atLeast; });
        QList<NotifyCall> notifies;
        for (const QVariantList &call : calls)
            notifies << NotifyCall::from(call);
        return notifies;
    }

    QList<Delivered> delivered;

private:
    // Declared after `delivered` and so destroyed before it: the channel is gone before the list
    // that its handler writes to.
    std::unique_ptr<LinuxPushChannel> channel_;
};

TEST_F(FreedesktopServices, AMessageShowsOneNotificationWithWhatTheServerCanDo) {
    struct Case {
        const char *name;
        QString capabilities;
        QString body;
        QString shownBody;
        QStringList actions;
    };
    // A server with body-markup reads the body as markup, so the brackets and the ampersand go out
    // escaped and show as typed. Without it the text goes unchanged, since escapes would be shown
    // literally. Actions are pairs of key and label, so the reply button adds two entries to the
    // list.
    const QList<Case> cases = {
        {"inline replies, plain text",
         QStringLiteral("body actions inline-reply"),
         QStringLiteral("See <b>this</b> & that"),
         QStringLiteral("See <b>this</b> & that"),
         {QStringLiteral("default"), QStringLiteral("Open"), QStringLiteral("inline-reply"), QStringLiteral("Reply")}},
        {"no inline replies, markup",
         QStringLiteral("body body-markup actions"),
         QStringLiteral("See <b>this</b> & that"),
         QStringLiteral("See &lt;b&gt;this&lt;/b&gt; &amp; that"),
         {QStringLiteral("default"), QStringLiteral("Open")}},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Each case has a server and a channel of its own, so neither capabilities nor ids carry
        // over, and both cases expect a replaced id of 0.
        const auto server = startNotificationServer(testCase.capabilities);
        openChannel();

        show(anna, QStringLiteral("Anna"), testCase.body);

        const QList<NotifyCall> notifies = notifyCalls(*server, 1);
        ASSERT_EQ(notifies.size(), 1);
        const NotifyCall &notify = notifies.first();
        EXPECT_EQ(notify.appName, QStringLiteral("Ostrel"));
        EXPECT_EQ(notify.replacesId, 0u);
        EXPECT_EQ(notify.icon, QStringLiteral("ostrel"));
        EXPECT_EQ(notify.summary, QStringLiteral("Anna"));
        EXPECT_EQ(notify.body, testCase.shownBody);
        EXPECT_EQ(notify.actions, testCase.actions);
        // The installed desktop file is chat.ostrel.Ostrel.desktop.
        EXPECT_EQ(notify.hints.value(QStringLiteral("desktop-entry")), QStringLiteral("chat.ostrel.Ostrel"));
        EXPECT_EQ(notify.hints.value(QStringLiteral("category")), QStringLiteral("im.received"));
        // Compares two booleans: the hint has to be there exactly when the reply action is, and
        // either one alone fails.
        EXPECT_EQ(notify.hints.contains(QStringLiteral("x-kde-reply-placeholder-text")),
                  testCase.actions.contains(QStringLiteral("inline-reply")));
        // In the notification specification, -1 leaves the expiry time to the server.
        EXPECT_EQ(notify.timeout, -1);
    }
}

TEST_F(FreedesktopServices, TheNextMessageOfAChatReplacesItsNotification) {
    const auto server = startNotificationServer(QStringLiteral("body actions"));
    LinuxPushChannel &channel = openChannel();

    show(anna, QStringLiteral("Anna"), QStringLiteral("one"));
    // Two more at once: the second waits for the first one's answer.
    auto two = channel.invoke(QStringLiteral("showLocal"), message(anna, QStringLiteral("Anna"), QStringLiteral("two")));
    auto three =
        channel.invoke(QStringLiteral("showLocal"), message(anna, QStringLiteral("Anna"), QStringLiteral("three")));
    // Both calls were made before either is awaited here, which is what puts `three` in line
    // behind `two`.
    runTask(std::move(two));
    runTask(std::move(three));
    const QList<NotifyCall> annas = notifyCalls(*server, 3);
    show(boris, QStringLiteral("Boris"), QStringLiteral("hello"));

    const QList<NotifyCall> notifies = notifyCalls(*server, 4);
    ASSERT_EQ(notifies.size(), 4);
    // The server numbers its notifications from 1.
    EXPECT_EQ(notifies[0].replacesId, 0u);
    // `one` got id 1, and a replacement keeps the id, so `two` and `three` both name 1. A 0 for
    // `three` would mean that it showed as a second notification of the same chat.
    EXPECT_EQ(notifies[1].replacesId, 1u);
    EXPECT_EQ(notifies[1].body, QStringLiteral("two"));
    EXPECT_EQ(notifies[2].replacesId, 1u);
    EXPECT_EQ(notifies[2].body, QStringLiteral("three"));
    // Replacement goes by chat: Boris starts from 0 although Anna's notification is still up.
    EXPECT_EQ(notifies[3].replacesId, 0u);
    EXPECT_EQ(notifies[3].summary, QStringLiteral("Boris"));
    // Asked once per server.
    EXPECT_EQ(server->calls(QStringLiteral("GetCapabilities")).size(), 1);
}

TEST_F(FreedesktopServices, ClickingANotificationTapsItsChat) {
    const auto server = startNotificationServer(QStringLiteral("body actions"));
    LinuxPushChannel &channel = openChannel();
    show(anna, QStringLiteral("Anna"), QStringLiteral("one")); // id 1
    show(boris, QStringLiteral("Boris"), QStringLiteral("two")); // id 2
    // The token belongs to the whole process. Clearing it first keeps an inherited value from
    // passing for the one in the signal.
    qunsetenv("XDG_ACTIVATION_TOKEN");
    QByteArray tokenAtTap;
    // Takes the place of the handler set by openChannel(). The token is read inside it because it
    // has to be in the environment by the time the tap is delivered; a look after the wait would
    // not show that order.
    channel.setHandler([&](const QString &method, const QVariant &argument) {
        tokenAtTap = qgetenv("XDG_ACTIVATION_TOKEN");
        delivered << Delivered{method, argument};
    });

    const QString interface = FreedesktopNotifications::kInterface;
    // Another app's notification, then ours with the token that lets the
    // window take focus.
    ASSERT_TRUE(server->emitSignal(interface, QStringLiteral("ActionInvoked"), QStringLiteral("us"),
                                   {99u, QStringLiteral("default")}));
    // The token goes out before the action it belongs to, so the channel already has it when the
    // tap follows. Id 2 is Boris's, the second show.
    ASSERT_TRUE(server->emitSignal(interface, QStringLiteral("ActivationToken"), QStringLiteral("us"),
                                   {2u, QStringLiteral("token-for-boris")}));
    ASSERT_TRUE(server->emitSignal(interface, QStringLiteral("ActionInvoked"), QStringLiteral("us"),
                                   {2u, QStringLiteral("default")}));
    waitUntil([&] { return !delivered.isEmpty(); });

    // D-Bus keeps the order of messages from one sender, so the signal for id 99 arrived before
    // the one for id 2. A size of 1 therefore shows that the foreign id was ignored.
    ASSERT_EQ(delivered.size(), 1);
    EXPECT_EQ(delivered[0].method, QStringLiteral("tapped"));
    EXPECT_EQ(delivered[0].argument, QVariant(boris));
    EXPECT_EQ(tokenAtTap, QByteArray("token-for-boris"));
    qunsetenv("XDG_ACTIVATION_TOKEN");
}

TEST_F(FreedesktopServices, AnInlineReplyAnswersTheChatOfItsNotification) {
    const auto server = startNotificationServer(QStringLiteral("body actions inline-reply"));
    openChannel();
    show(anna, QStringLiteral("Anna"), QStringLiteral("one")); // id 1
    show(boris, QStringLiteral("Boris"), QStringLiteral("two")); // id 2

    // Aimed at the older of the two notifications: a channel that just took the latest chat would
    // answer Boris and fail.
    ASSERT_TRUE(server->emitSignal(FreedesktopNotifications::kInterface, QStringLiteral("NotificationReplied"),
                                   QStringLiteral("us"), {1u, QStringLiteral("On my way")}));
    waitUntil([&] { return !delivered.isEmpty(); });

    ASSERT_EQ(delivered.size(), 1);
    EXPECT_EQ(delivered[0].method, QStringLiteral("replied"));
    EXPECT_EQ(delivered[0].argument, QVariant(QVariantMap{{QStringLiteral("jid"), anna},
                                                          {QStringLiteral("text"), QStringLiteral("On my way")}}));
}

TEST_F(FreedesktopServices, ReadNotificationsAreWithdrawn) {
    const auto server = startNotificationServer(QStringLiteral("body actions"));
    LinuxPushChannel &channel = openChannel();
    show(anna, QStringLiteral("Anna"), QStringLiteral("one")); // id 1
    show(boris, QStringLiteral("Boris"), QStringLiteral("two")); // id 2

    // Both counts are first seen above zero, because a chat without unread messages has none to be
    // read. Boris's drop from 1 to 0 then closes id 2 alone, while Anna's count stays at 1 and
    // keeps id 1.
    channel.noteConversations({.unreadByJid = {{anna, 1}, {boris, 1}}, .openChat = std::nullopt});
    channel.noteConversations({.unreadByJid = {{anna, 1}, {boris, 0}}, .openChat = std::nullopt});
    QList<QVariantList> closes;
    // The close call is not awaited here, so the test polls the mock for it.
    waitUntil([&] { return !(closes = server->calls(QStringLiteral("CloseNotification"))).isEmpty(); });
    EXPECT_EQ(closes, QList<QVariantList>{{2u}});

    // Anna's chat, open in the window, is read once the app is active.
    channel.noteConversations({.unreadByJid = {{anna, 0}, {boris, 0}}, .openChat = anna});
    runTask(channel.invoke(QStringLiteral("setAppActive"), true));
    waitUntil([&] { return (closes = server->calls(QStringLiteral("CloseNotification"))).size() >= 2; });
    // The mock's list is cumulative: the earlier close of 2 comes first, and closing it a second
    // time would show as an extra entry.
    EXPECT_EQ(closes, (QList<QVariantList>{{2u}, {1u}}));

    // A withdrawn notification is not replaced: the next message shows anew.
    runTask(channel.invoke(QStringLiteral("setAppActive"), false));
    show(boris, QStringLiteral("Boris"), QStringLiteral("three"));
    // The third Notify on this server, after the two shows at the top. Naming id 2 here would
    // point to a notification that is already closed.
    EXPECT_EQ(notifyCalls(*server, 3).last().replacesId, 0u);
}

TEST_F(FreedesktopServices, ANotificationTheUserClosedIsNotReplaced) {
    const auto server = startNotificationServer(QStringLiteral("body actions"));
    openChannel();
    // The second number of the signal below is the reason for closing; in the notification
    // specification, 2 means dismissed by the user.
    show(anna, QStringLiteral("Anna"), QStringLiteral("one")); // id 1

    ASSERT_TRUE(server->emitSignal(FreedesktopNotifications::kInterface, QStringLiteral("NotificationClosed"),
                                   QStringLiteral("uu"), {1u, 2u}));
    // The channel gives no sign of having taken the signal, so there is no condition to wait for.
    // If the next show ran first, it would still name id 1.
    runFor(300ms); // lets the signal arrive
    show(anna, QStringLiteral("Anna"), QStringLiteral("two"));

    EXPECT_EQ(notifyCalls(*server, 2).last().replacesId, 0u);
    // Nor are clicks on it taken for the chat any more.
    ASSERT_TRUE(server->emitSignal(FreedesktopNotifications::kInterface, QStringLiteral("ActionInvoked"),
                                   QStringLiteral("us"), {1u, QStringLiteral("default")}));
    // A tap that must not come cannot be waited for; the pause gives a wrong one time to arrive
    // before the list is checked.
    runFor(300ms);
    EXPECT_TRUE(delivered.isEmpty());
}

TEST_F(FreedesktopServices, WakingFromSleepResumes) {
    // Declared before the mock and so destroyed after it: the bus outlives the service that runs
    // on it.
    PrivateBus systemBus(QStringLiteral("fake-system-bus"));
    ASSERT_FALSE(systemBus.address().isEmpty());
    DbusMockService logind({.templateName = QStringLiteral("logind"),
                            .busName = LogindResumeWatch::kService,
                            .objectPath = LogindResumeWatch::kPath,
                            .systemBusAddress = systemBus.address()},
                           systemBus.connection());
    ASSERT_TRUE(logind.isRunning());
    openChannel(systemBus.connection());

    // logind sends true before the sleep and false after it. Only the second may be delivered, so
    // two signals make one event.
    ASSERT_TRUE(logind.emitSignal(LogindResumeWatch::kInterface, QStringLiteral("PrepareForSleep"),
                                  QStringLiteral("b"), {true}));
    ASSERT_TRUE(logind.emitSignal(LogindResumeWatch::kInterface, QStringLiteral("PrepareForSleep"),
                                  QStringLiteral("b"), {false}));
    waitUntil([&] { return !delivered.isEmpty(); });
    // The wait above ends with the first delivery; the pause lets a second one show up in the
    // size.
    runFor(200ms); // nothing else follows

    ASSERT_EQ(delivered.size(), 1);
    EXPECT_EQ(delivered[0].method, QStringLiteral("systemResume"));
    EXPECT_FALSE(delivered[0].argument.isValid());
}

TEST_F(FreedesktopServices, WithoutANotificationServerShowingFailsUntilOneStarts) {
    LinuxPushChannel &channel = openChannel();
    // Caught by hand rather than with EXPECT_THROW, because the error's code is checked too.
    try {
        show(anna, QStringLiteral("Anna"), QStringLiteral("one"));
        ADD_FAILURE() << "shown without a server";
    } catch (const PushPlatformError &error) {
        // Only the prefix is compared: the test needs an error from the bus, whichever one it is.
        EXPECT_TRUE(error.code().startsWith(QStringLiteral("org.freedesktop.DBus.Error."))) << error.what();
    }
    // Nothing else is held up: the badge still goes through.
    EXPECT_EQ(runTask(channel.invoke(QStringLiteral("ready"))), QVariant());

    // The channel is not opened again, so it has to learn the capabilities of a server that starts
    // after its first attempt. If the failure were remembered as an empty answer, the reply action
    // would be missing below.
    const auto server = startNotificationServer(QStringLiteral("body actions inline-reply"));
    show(anna, QStringLiteral("Anna"), QStringLiteral("two"));
    const QList<NotifyCall> notifies = notifyCalls(*server, 1);
    // The failed message is not sent again once there is a server: the only call is the one for
    // `two`.
    ASSERT_EQ(notifies.size(), 1);
    EXPECT_EQ(notifies[0].body, QStringLiteral("two"));
    EXPECT_TRUE(notifies[0].actions.contains(QStringLiteral("inline-reply")));
}

TEST(FreedesktopWithoutBus, ShowingFailsAndNothingElseDoes) {
    if (!inMode("no-service"))
        GTEST_SKIP() << "run through scripts/with-keyring --no-service";
    // No system bus either: nothing of the machine's own is reached.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/ostrel-system-bus");
    QList<Delivered> delivered;
    // Made after the address is set, because no connections are passed in here and the variable is
    // read on connecting.
    LinuxPushChannel channel([](qint64) {});
    channel.setHandler([&](const QString &method, const QVariant &argument) { delivered << Delivered{method, argument}; });

    EXPECT_THROW(runTask(channel.invoke(QStringLiteral("showLocal"), message(anna, QStringLiteral("Anna"),
                                                                            QStringLiteral("one")))),
                 PushPlatformError);
    // An invalid QVariant is the ordinary answer of this method, so a missing bus changes nothing
    // for the caller.
    EXPECT_EQ(runTask(channel.invoke(QStringLiteral("setAppActive"), true)), QVariant());
    channel.noteConversations({.unreadByJid = {{anna, 0}}, .openChat = anna});
    runFor(100ms);
    // Neither the failed show nor the later calls may reach the handler as events.
    EXPECT_TRUE(delivered.isEmpty());
}

} // namespace
} // namespace ostrel
