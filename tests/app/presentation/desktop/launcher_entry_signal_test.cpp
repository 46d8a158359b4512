#include "presentation/desktop/unity_launcher_badge.h"

#include "wait_until.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using namespace std::chrono_literals;

// Runs only inside the private session bus of scripts/with-keyring, so that
// no test ever talks to the developer's own desktop.
bool inMode(const char *mode) {
    return qgetenv("OSTREL_TEST_KEYRING") == QByteArray(mode);
}

// Listens for the launcher API's signal on a connection of its own, as a
// dock would.
class LauncherEntryListener : public QObject {
    Q_OBJECT

public:
    LauncherEntryListener()
        : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("dock"))) {}
    ~LauncherEntryListener() override { QDBusConnection::disconnectFromBus(QStringLiteral("dock")); }

    bool listen() {
        return bus_.connect(QString(), QString(), UnityLauncherBadge::kInterface, QStringLiteral("Update"), this,
                            SLOT(onUpdate(QDBusMessage)));
    }

    QList<QDBusMessage> received;

public Q_SLOTS:
    void onUpdate(const QDBusMessage &message) { received << message; }

private:
    QDBusConnection bus_;
};

TEST(LauncherEntrySignal, DocksReceiveTheCountAndWhetherToShowIt) {
    if (!inMode("bus-only"))
        GTEST_SKIP() << "run through scripts/with-keyring --bus-only";
    LauncherEntryListener dock;
    ASSERT_TRUE(dock.listen());
    UnityLauncherBadge badge;

    ASSERT_TRUE(badge.setCount(7));
    ASSERT_TRUE(badge.setCount(0));
    testing::waitUntil([&] { return dock.received.size() >= 2; }, 5s);

    struct Expected {
        qint64 count;
        bool visible;
    };
    const QList<Expected> expected = {{7, true}, {0, false}};
    for (qsizetype i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const QDBusMessage &message = dock.received[i];
        EXPECT_EQ(message.signature(), QStringLiteral("sa{sv}"));
        EXPECT_EQ(message.path(), UnityLauncherBadge::objectPath(UnityLauncherBadge::kDefaultAppUri));
        EXPECT_TRUE(message.path().startsWith(QStringLiteral("/com/canonical/unity/launcherentry/")));
        ASSERT_EQ(message.arguments().size(), 2);
        EXPECT_EQ(message.arguments()[0].toString(), QStringLiteral("application://chat.ostrel.Ostrel.desktop"));
        const auto properties = qdbus_cast<QVariantMap>(message.arguments()[1].value<QDBusArgument>());
        const QVariant count = properties.value(QStringLiteral("count"));
        EXPECT_EQ(count.typeId(), QMetaType::LongLong); // int64 on the wire
        EXPECT_EQ(count.toLongLong(), expected[i].count);
        EXPECT_EQ(properties.value(QStringLiteral("count-visible")), QVariant(expected[i].visible));
    }
}

TEST(LauncherEntrySignal, WithoutASessionBusTheCountIsDropped) {
    if (!inMode("no-service"))
        GTEST_SKIP() << "run through scripts/with-keyring --no-service";
    UnityLauncherBadge badge;
    EXPECT_FALSE(badge.setCount(3));
}

} // namespace
} // namespace ostrel

#include "launcher_entry_signal_test.moc"
