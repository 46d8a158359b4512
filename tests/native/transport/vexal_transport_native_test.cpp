#include "fake_vexal_transport.h"

#include "vexal/native/native_transport_library.h"
#include "vexal/native/vexal_transport_native.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLibrary>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

using vexal::NativeTransportEvent;
using vexal::VexalTransportNative;
using Kind = NativeTransportEvent::Kind;

namespace vexal {
// Has to live in the namespace of the event type, or GoogleTest would not find it and would print
// something less readable.
void PrintTo(const NativeTransportEvent &event, std::ostream *os) {
    *os << "{" << static_cast<int>(event.kind) << ", " << event.code << ", \"" << event.text.toStdString() << "\"}";
}
} // namespace vexal

namespace {

// The scripting functions of the stand-in library, taken from the very file
// the wrapper loads (from the test executable, in the install tree's private folder).
struct FakeLibrary {
    // The pointer types are taken from the header's declarations, so a changed signature there
    // carries over to these slots and their callers.
    decltype(&fake_transport_reset) reset;
    decltype(&fake_transport_push_event) pushEvent;
    decltype(&fake_transport_set_connect_result) setConnectResult;
    decltype(&fake_transport_set_create_fails) setCreateFails;
    decltype(&fake_transport_set_texts) setTexts;
    decltype(&fake_transport_call_log) callLog;
    decltype(&fake_transport_last_config) lastConfig;
    decltype(&fake_transport_pending_events) pendingEvents;
    decltype(&fake_transport_last_sent) lastSent;

    static FakeLibrary &get() {
        // Loaded on first use, because the path needs the application object that main creates. If
        // loading throws, the static counts as not initialised and the next call tries again.
        static FakeLibrary fake = [] {
            static QLibrary library(
                QDir(QCoreApplication::applicationDirPath()).filePath(OSTREL_PRIVATE_LIBDIR "/libvexal_transport.so"));
            if (!library.load())
                throw std::runtime_error("stand-in library missing: " + library.errorString().toStdString());
            FakeLibrary f{};
            resolve(library, f.reset, "fake_transport_reset");
            resolve(library, f.pushEvent, "fake_transport_push_event");
            resolve(library, f.setConnectResult, "fake_transport_set_connect_result");
            resolve(library, f.setCreateFails, "fake_transport_set_create_fails");
            resolve(library, f.setTexts, "fake_transport_set_texts");
            resolve(library, f.callLog, "fake_transport_call_log");
            resolve(library, f.lastConfig, "fake_transport_last_config");
            resolve(library, f.pendingEvents, "fake_transport_pending_events");
            resolve(library, f.lastSent, "fake_transport_last_sent");
            return f;
        }();
        return fake;
    }

    // Skipping empty parts makes an empty log an empty list instead of a list with one empty name.
    QStringList calls() const { return QString::fromUtf8(callLog()).split(',', Qt::SkipEmptyParts); }
    // Compares whole names, so counting "connect" does not pick up "disconnect".
    int count(const QString &call) const { return static_cast<int>(calls().count(call)); }

private:
    // F is deduced from the slot, so the cast fits its type. A missing symbol throws here, by
    // name, instead of crashing at the first call through a null pointer.
    template <typename F> static void resolve(QLibrary &library, F &slot, const char *name) {
        slot = reinterpret_cast<F>(library.resolve(name));
        if (slot == nullptr)
            throw std::runtime_error(std::string("stand-in library lacks ") + name);
    }
};

// Runs the event loop (and with it the poll timer) until `done` holds.
bool processUntil(const std::function<bool()> &done, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before any event is processed, so one that already holds returns
    // true at once. One that never holds turns the function into a fixed wait of about `limit`,
    // which some tests use to show that nothing happens.
    while (!done()) {
        if (clock.elapsed() > limit.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // Keeps the loop from spinning at full load while it waits for the next timer tick.
        QThread::msleep(1);
    }
    return true;
}

class VexalTransportNativeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Without this variable the wrapper does not load the library in a test run, as the
        // loading test at the end shows.
        qputenv("VEXAL_TEST_NATIVE", "1");
        fake().reset();
    }

    static FakeLibrary &fake() { return FakeLibrary::get(); }

    std::unique_ptr<VexalTransportNative> create() {
        // The callback writes to the fixture's event list, so the wrapper must not outlive the
        // fixture; the tests hold it in a local variable.
        return VexalTransportNative::create(QStringLiteral("localhost"), 443, 4, 2000, QStringLiteral("localhost"),
                                            QString(), false, QStringLiteral("/xmpp-websocket"),
                                            [this](NativeTransportEvent event) { events.push_back(std::move(event)); });
    }

    // Events in the order in which the wrapper posted them.
    std::vector<NativeTransportEvent> events;
};

TEST_F(VexalTransportNativeTest, CreatePassesTheConfigurationToTheNativeSide) {
    auto native = VexalTransportNative::create(QStringLiteral("чат.example"), 5222, 4, 2000,
                                               QStringLiteral("example.org"), QStringLiteral("alt.example"), true,
                                               QStringLiteral("/ws"), [](NativeTransportEvent) {});
    ASSERT_TRUE(native);
    EXPECT_TRUE(native->hasHandle());
    // Refers to the fake's own static record, which the next create or reset overwrites.
    const FakeConfigCopy &config = *fake().lastConfig();
    EXPECT_STREQ(config.host, "чат.example");
    EXPECT_EQ(config.hostLength, 14u); // UTF-8 bytes
    // Set by the fake from the byte right behind the counted host text.
    EXPECT_TRUE(config.hostTerminated);
    EXPECT_EQ(config.port, 5222);
    EXPECT_EQ(config.transportMode, 4u);
    EXPECT_EQ(config.timeValue, 2000u);
    EXPECT_STREQ(config.serviceDomain, "example.org");
    EXPECT_EQ(config.serviceDomainLength, 11u);
    EXPECT_STREQ(config.secondName, "alt.example");
    EXPECT_EQ(config.secondNameLength, 11u);
    EXPECT_EQ(config.flag, 1u);
    EXPECT_STREQ(config.webSocketPath, "/ws");
    EXPECT_EQ(config.webSocketPathLength, 3u);
    // The bytes between the fields must arrive as zeros.
    for (uint8_t byte : config.padding)
        EXPECT_EQ(byte, 0);
}

TEST_F(VexalTransportNativeTest, CreateYieldsNothingWhenTheNativeSideRefuses) {
    fake().setCreateFails(1);
    EXPECT_EQ(create(), nullptr);
    // No destroy follows, because a refused creation leaves no handle to release.
    EXPECT_EQ(fake().calls(), QStringList{"create"});
}

TEST_F(VexalTransportNativeTest, PollingPostsEachEventAndClearsIt) {
    fake().pushEvent(VEXAL_TRANSPORT_POLL_STATE, 2, nullptr, 0);
    fake().pushEvent(VEXAL_TRANSPORT_POLL_STANZA, 0, "<body>привет 🙂</body>", -1);
    fake().pushEvent(VEXAL_TRANSPORT_POLL_ERROR, 8, "connection closed by the server", -1);
    // An error without a message still counts: both the NULL pointer here and the empty text after
    // it must be posted with their code and an empty text.
    fake().pushEvent(VEXAL_TRANSPORT_POLL_ERROR, 3, nullptr, 0);
    fake().pushEvent(VEXAL_TRANSPORT_POLL_ERROR, 4, "", 0);
    fake().pushEvent(VEXAL_TRANSPORT_POLL_STATE, 5, nullptr, 0);
    auto native = create();
    ASSERT_TRUE(native);

    native->startPolling();
    ASSERT_TRUE(processUntil([&] { return fake().pendingEvents() == 0; }));

    const std::vector<NativeTransportEvent> expected{
        {Kind::State, 2, {}},
        {Kind::Stanza, 0, QStringLiteral("<body>привет 🙂</body>")},
        {Kind::Error, 8, QStringLiteral("connection closed by the server")},
        {Kind::Error, 3, QString()},
        {Kind::Error, 4, QString()},
        {Kind::State, 5, {}},
    };
    EXPECT_EQ(events, expected);
    // One clear for each of the six events, whether or not it carried a text.
    EXPECT_EQ(fake().count("clear"), 6);
}

TEST_F(VexalTransportNativeTest, EmptyStanzaPostsNothingButIsCleared) {
    fake().pushEvent(VEXAL_TRANSPORT_POLL_STANZA, 0, nullptr, 0);  // NULL pointer
    fake().pushEvent(VEXAL_TRANSPORT_POLL_STANZA, 0, nullptr, 12); // NULL pointer with a length
    fake().pushEvent(VEXAL_TRANSPORT_POLL_STANZA, 0, "", 0);       // zero length
    // The length decides, not the pointer: these four bytes are treated as an empty stanza.
    fake().pushEvent(VEXAL_TRANSPORT_POLL_STANZA, 0, "<a/>", 0);   // bytes but zero length
    fake().pushEvent(VEXAL_TRANSPORT_POLL_STATE, 2, nullptr, 0);
    auto native = create();
    ASSERT_TRUE(native);

    native->startPolling();
    ASSERT_TRUE(processUntil([&] { return fake().pendingEvents() == 0; }));

    EXPECT_EQ(events, (std::vector<NativeTransportEvent>{{Kind::State, 2, {}}}));
    // All five are cleared though only the state is posted. An empty stanza left uncleared would
    // stay at the front and block the state behind it.
    EXPECT_EQ(fake().count("clear"), 5);
}

// Combines the fixture's helpers with an integer parameter, the poll kind to try.
class UnknownPollKind : public VexalTransportNativeTest, public ::testing::WithParamInterface<int> {};

TEST_P(UnknownPollKind, IsIgnoredAndNotCleared) {
    fake().pushEvent(GetParam(), 2, "<a/>", -1);
    auto native = create();
    ASSERT_TRUE(native);

    native->startPolling();
    // Three logged polls prove that the timer keeps going after an unknown kind. Waiting for an
    // empty queue would time out, since the event is never cleared.
    ASSERT_TRUE(processUntil([&] { return fake().count("poll") >= 3; }));

    EXPECT_TRUE(events.empty());
    EXPECT_EQ(fake().count("clear"), 0);
    EXPECT_EQ(fake().pendingEvents(), 1);
}

// Zero would not do as an unknown kind, since the fake's poll returns it for an empty queue.
INSTANTIATE_TEST_SUITE_P(Kinds, UnknownPollKind, ::testing::Values(4, 7, -1));

TEST_F(VexalTransportNativeTest, SendPassesTheBytesAndAnEmptyTextAsLengthZero) {
    auto native = create();
    ASSERT_TRUE(native);
    const uint8_t *data = nullptr;
    int wasNull = 0;

    EXPECT_EQ(native->send(QByteArray("<presence/>")), 0);
    EXPECT_EQ(fake().lastSent(&data, &wasNull), 11u);
    // Reading up to the NUL works because the fake terminates its copy; the 11 bytes themselves
    // were checked through the length.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(data)), "<presence/>");

    // An empty text still reaches the native side, with length 0. Whether its pointer is null is
    // left open: wasNull is not checked.
    EXPECT_EQ(native->send(QByteArray()), 0);
    EXPECT_EQ(fake().lastSent(&data, &wasNull), 0u);
    EXPECT_EQ(fake().count("send"), 2);
}

TEST_F(VexalTransportNativeTest, ConnectAndTextsComeFromTheNativeSide) {
    auto native = create();
    ASSERT_TRUE(native);
    // After the reset the fake hands out a NULL pointer for both texts, which must come back as an
    // empty string.
    EXPECT_EQ(native->lastError(), QString());
    EXPECT_EQ(native->resolvedHost(), QString());

    fake().setConnectResult(7);
    fake().setTexts("could not connect to localhost:443: Connection refused", "");
    // The native result is passed through unchanged.
    EXPECT_EQ(native->connect(), 7);
    EXPECT_EQ(native->lastError(), QStringLiteral("could not connect to localhost:443: Connection refused"));
    EXPECT_EQ(native->resolvedHost(), QString());

    fake().setConnectResult(0);
    fake().setTexts("", "localhost");
    EXPECT_EQ(native->connect(), 0);
    EXPECT_EQ(native->resolvedHost(), QStringLiteral("localhost"));
}

TEST_F(VexalTransportNativeTest, DisconnectStopsPollingThenDestroyReleasesTheHandleOnce) {
    auto native = create();
    ASSERT_TRUE(native);
    native->startPolling();
    native->disconnect();
    // Disconnecting keeps the handle; only destroy gives it up.
    EXPECT_TRUE(native->hasHandle());

    // The timer is gone: a waiting event stays where it is.
    fake().pushEvent(VEXAL_TRANSPORT_POLL_STATE, 2, nullptr, 0);
    // The condition never holds, so this simply runs the event loop for about 30 ms, giving a
    // leftover timer the chance to fire.
    processUntil([] { return false; }, std::chrono::milliseconds(30));
    // Because an event is waiting, a single tick would have been logged.
    EXPECT_EQ(fake().count("poll"), 0);

    native->destroy();
    // The second call finds no handle and must not reach the library, as the log below confirms.
    native->destroy();
    EXPECT_FALSE(native->hasHandle());
    EXPECT_EQ(fake().calls(), (QStringList{"create", "disconnect", "destroy"}));

    // Without a handle every operation is harmless.
    EXPECT_EQ(native->connect(), -1);
    EXPECT_EQ(native->send("<a/>"), -1);
    EXPECT_EQ(native->lastError(), QString());
    EXPECT_EQ(native->resolvedHost(), QString());
    // The event pushed earlier is still queued, so a timer started without a handle would show up
    // as a poll in the log.
    native->startPolling();
    native->disconnect();
    processUntil([] { return false; }, std::chrono::milliseconds(30));
    // Destroying the wrapper object must not release the handle again.
    native.reset();
    EXPECT_EQ(fake().calls(), (QStringList{"create", "disconnect", "destroy"}));
    EXPECT_TRUE(events.empty());
}

TEST_F(VexalTransportNativeTest, DestroyWhilePollingStopsTheTimerFirst) {
    auto native = create();
    ASSERT_TRUE(native);
    native->startPolling();
    // Destroyed without a disconnect first: the wrapper has to stop its own timer, and the log
    // shows that it does not call the native disconnect by itself.
    native->destroy();
    // Pushed after the destroy, so that a tick that still fires leaves a poll in the log.
    fake().pushEvent(VEXAL_TRANSPORT_POLL_STATE, 2, nullptr, 0);
    processUntil([] { return false; }, std::chrono::milliseconds(30));
    EXPECT_EQ(fake().calls(), (QStringList{"create", "destroy"}));
}

TEST_F(VexalTransportNativeTest, ThePortMayTearTheWrapperDownFromWithinATick) {
    std::unique_ptr<VexalTransportNative> native;
    // Assigned after its declaration so that the callback can capture the variable by reference
    // and reach the wrapper that is calling it.
    native = VexalTransportNative::create(QStringLiteral("localhost"), 443, 4, 2000, QStringLiteral("localhost"),
                                          QString(), false, QStringLiteral("/xmpp-websocket"),
                                          [&](NativeTransportEvent) {
                                              // Only the handle goes away here; the wrapper object
                                              // stays alive while its own tick is still on the
                                              // stack.
                                              native->disconnect();
                                              native->destroy();
                                          });
    ASSERT_TRUE(native);
    fake().pushEvent(VEXAL_TRANSPORT_POLL_ERROR, 8, "lost", -1);
    native->startPolling();
    ASSERT_TRUE(processUntil([&] { return !native->hasHandle(); }));
    // The order matters: the event is cleared before the callback runs. A clear afterwards would
    // use a handle that the callback has already destroyed.
    EXPECT_EQ(fake().calls(), (QStringList{"create", "poll", "clear", "disconnect", "destroy"}));
}

TEST_F(VexalTransportNativeTest, TheLibraryIsFoundBesideTheExecutable) {
    EXPECT_TRUE(VexalTransportNative::isLibraryAvailable());
    const QStringList paths = vexal::NativeTransportLibrary::candidatePaths();
    ASSERT_FALSE(paths.isEmpty());
    // Canonical paths are compared, so symbolic links or ".." in either spelling make no
    // difference.
    EXPECT_EQ(QFileInfo(paths.first()).canonicalFilePath(),
              QFileInfo(QCoreApplication::applicationDirPath() + "/" OSTREL_PRIVATE_LIBDIR "/libvexal_transport.so")
                  .canonicalFilePath());
    // The last candidate depends on the working directory, not on the location of the executable.
    EXPECT_EQ(paths.last(), QDir::current().filePath("../libvexal_transport.so"));
}

// Runs in a fresh process, since a library once loaded stays loaded.
TEST(NativeTransportLoading, ATestRunLoadsNothingUnlessItAsks) {
    // The threadsafe style starts the test binary anew for the child, whereas a plain fork would
    // inherit a library loaded by earlier tests. For the same reason this is no fixture test:
    // SetUp would set the variable and load the library first.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child exits with 0 only if the library is unavailable without the variable and available
    // once it is set, so the first refusal must not be remembered.
    EXPECT_EXIT(
        {
            qunsetenv("VEXAL_TEST_NATIVE");
            const bool withoutAsking = VexalTransportNative::isLibraryAvailable();
            qputenv("VEXAL_TEST_NATIVE", "1");
            const bool whenAsked = VexalTransportNative::isLibraryAvailable();
            std::exit(!withoutAsking && whenAsked ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
