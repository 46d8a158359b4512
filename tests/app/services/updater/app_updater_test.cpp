/*
 * Runs the updater against a real HTTPS server on loopback and compares what it reports with what
 * each feed says. The server is started once for the suite, while the report and the offer belong
 * to one test. A test gets a setup from setupFor(), may change it, hands it to updaterWith() and
 * starts a check with init() or checkNow(). The callbacks then write events, log lines and opened
 * pages into report_, which the test waits on and reads. SetUp() stops a test early when the
 * server did not come up.
 */
#include "appcast_https_server.h"

#include "presentation/updater/update_offer.h"
#include "services/updater/app_updater.h"
#include "services/updater/update_check_error.h"
#include "run_task.h"
#include "wait_until.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace ostrel {
namespace {

using testing::AppcastHttpsServer;
using testing::runTask;
using testing::waitUntil;

const QString kRunningVersion = QStringLiteral("1.4.0");

// The literal starts right at the XML declaration, since XML allows nothing, not even a space,
// before it.
QByteArray feedOf(const QByteArray &items) {
    return R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle">
  <channel><title>Ostrel</title>
)" + items + "\n  </channel>\n</rss>\n";
}

QByteArray itemOf(const char *version, const char *os = "") {
    return QByteArray("<item><title>Ostrel ") + version + "</title>" + "<link>https://ostrel.chat/download</link>" +
           "<sparkle:version>" + version + "</sparkle:version>" +
           "<sparkle:releaseNotesLink>https://ostrel.chat/releases/" + version + "</sparkle:releaseNotesLink>" +
           "<enclosure url=\"https://ostrel.chat/ostrel_" + version + "_amd64.deb\" length=\"1\"" +
           (*os ? QByteArray(" sparkle:os=\"") + os + "\"" : QByteArray()) + "/></item>\n";
}

// What one updater reported: its events in order and its log lines.
struct Report {
    QStringList events;
    QStringList log;
    QList<QUrl> opened;

    // A check is over once something other than "checking" is last. An empty list counts as
    // unanswered, so a wait that begins before the check does not end at once.
    bool answered() const { return !events.isEmpty() && events.last() != QLatin1String("checking"); }
    QString outcome() const { return events.isEmpty() ? QString() : events.last(); }
};

class AppUpdaterTest : public ::testing::Test {
protected:
    // Making certificates and starting a process is slow, so all tests share one server. If it is
    // not ready, the object is kept so that SetUp() can print its failure().
    static void SetUpTestSuite() {
        server_ = std::make_unique<AppcastHttpsServer>();
        if (!server_->ready())
            return;
        // The right answer, 1.5.0, is neither first nor last nor the highest number. Taking the
        // first item would give 1.3.0, the last one for this system 1.4.2, and ignoring sparkle:os
        // 9.0.0.
        server_->serve("newer.xml", feedOf(itemOf("1.3.0") + itemOf("1.5.0") + itemOf("1.4.2") +
                                           itemOf("9.0.0", "macos")));
        server_->serve("same.xml", feedOf(itemOf("1.4.0") + itemOf("1.3.0")));
        server_->serve("older.xml", feedOf(itemOf("1.3.9")));
        // The broken tag comes after a complete 1.5.0 item, so the check must fail even though a
        // newer release could already be read.
        server_->serve("malformed.xml", feedOf(itemOf("1.5.0")).replace("</channel>", "</chanel>"));
        // The 20000 spaces keep the XML well formed but push it past the 8192 bytes that the "too
        // large" case allows.
        server_->serve("large.xml", feedOf(QByteArray(20000, ' ') + itemOf("1.5.0")));
    }
    static void TearDownTestSuite() { server_.reset(); }

    void SetUp() override {
        // A fatal failure in SetUp() keeps the test body from running, so tests can use server_
        // without checking it again.
        ASSERT_TRUE(server_->ready()) << server_->failure().toStdString();
    }

    AppUpdaterSetup setupFor(const QString &address) {
        AppUpdaterSetup setup;
        // The address is captured by value because the updater calls this function after
        // setupFor() has returned.
        setup.feedAddress = [address] { return address; };
        setup.currentVersion = kRunningVersion;
        setup.trustOnlyForTests = server_->authority();
        // This and the listeners below hold the fixture's pointer, so an updater must not outlive
        // the fixture. The tests keep it in a local variable, which is destroyed first.
        setup.log = [this](const QString &line) { report_.log << line; };
        return setup;
    }

    // An updater that reports here, with the release offer listening to it
    // the way the window's does.
    std::unique_ptr<AppUpdater> updaterWith(AppUpdaterSetup setup) {
        auto updater = std::make_unique<AppUpdater>(std::move(setup));
        updater->addListener(UpdaterListener{
            .checking = [this] { report_.events << QStringLiteral("checking"); },
            .updateFound = [this](const AppcastItem &item) { report_.events << QStringLiteral("update ") + item.version; },
            .upToDate = [this] { report_.events << QStringLiteral("up to date"); },
            .failed = [this](const QString &error) { report_.events << QStringLiteral("failed: ") + error; },
        });
        // The opener only records the address and claims success, so no browser starts during the
        // tests.
        offer_ = std::make_unique<UpdateOffer>([this](const QUrl &url) {
            report_.opened << url;
            return true;
        }, kRunningVersion);
        // The offer gets a plain pointer and the caller owns the updater. The offer stays in the
        // fixture, so it is still there when the test's updater is destroyed.
        offer_->setUpdater(updater.get());
        return updater;
    }

    void waitForAnswer() {
        waitUntil([this] { return report_.answered(); }, std::chrono::seconds(20));
    }

    static std::unique_ptr<AppcastHttpsServer> server_;
    Report report_;
    std::unique_ptr<UpdateOffer> offer_;
};

std::unique_ptr<AppcastHttpsServer> AppUpdaterTest::server_;

TEST_F(AppUpdaterTest, TheStartCheckReportsWhatTheFeedSays) {
    const struct {
        const char *name;
        // Called inside the loop rather than when the table is built, so closedLoopbackPort()
        // picks its port just before the check that relies on it.
        std::function<QString()> address;
        // Left empty when the plain setup will do; the loop tests for that, as calling an empty
        // std::function throws.
        std::function<void(AppUpdaterSetup &)> adjust;
        const char *outcome; // the last event starts with this
        const char *logged;  // the log line starts with this; "" for none
    } cases[] = {
        {"newer", [] { return server_->url("newer.xml"); }, {}, "update 1.5.0", ""},
        {"same", [] { return server_->url("same.xml"); }, {}, "up to date", ""},
        {"older", [] { return server_->url("older.xml"); }, {}, "up to date", ""},
        {"redirect to https", [] { return server_->url("redirect-to-https"); }, {}, "update 1.5.0", ""},
        {"malformed", [] { return server_->url("malformed.xml"); }, {}, "failed: malformed appcast",
         "[updater] check failed: malformed appcast"},
        {"missing", [] { return server_->url("missing.xml"); }, {}, "failed: could not fetch",
         "[updater] check failed: could not fetch https://127.0.0.1:"},
        {"unreachable",
         [] { return QStringLiteral("https://127.0.0.1:%1/appcast.xml").arg(testing::closedLoopbackPort()); }, {},
         "failed: could not fetch", "[updater] check failed: could not fetch https://127.0.0.1:"},
        {"redirect to http", [] { return server_->url("redirect-to-http"); }, {},
         "failed: refused the redirect from https://127.0.0.1:",
         "[updater] check failed: refused the redirect from https://127.0.0.1:"},
        {"untrusted certificate", [] { return server_->url("newer.xml"); },
         [](AppUpdaterSetup &setup) { setup.trustOnlyForTests.clear(); }, "failed: could not fetch",
         "[updater] check failed: could not fetch"},
        {"too large", [] { return server_->url("large.xml"); },
         [](AppUpdaterSetup &setup) { setup.limits.maxBytes = 8192; }, "failed: the appcast at https://127.0.0.1:",
         "[updater] check failed: the appcast at https://127.0.0.1:"},
        {"no answer", [] { return server_->url("stall"); },
         [](AppUpdaterSetup &setup) { setup.limits.timeout = std::chrono::milliseconds(500); },
         "failed: no answer from https://127.0.0.1:", "[updater] check failed: no answer from https://127.0.0.1:"},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // All rows run in one fixture, so events and log lines of the previous row must go before
        // the next updater starts.
        report_ = {};
        AppUpdaterSetup setup = setupFor(testCase.address());
        if (testCase.adjust)
            testCase.adjust(setup);
        const auto updater = updaterWith(std::move(setup));
        updater->init();
        waitForAnswer();

        // Exactly "checking" and one outcome: a check that reported twice would fail here. ASSERT
        // leaves the whole test, so later rows do not run after such a failure.
        ASSERT_EQ(report_.events.size(), 2) << report_.events.join(" | ").toStdString();
        EXPECT_EQ(report_.events.first(), "checking");
        // Only the start is compared, because the port in the addresses differs from run to run.
        EXPECT_TRUE(report_.outcome().startsWith(QLatin1String(testCase.outcome))) << report_.outcome().toStdString();
        if (*testCase.logged) {
            ASSERT_EQ(report_.log.size(), 1) << report_.log.join(" | ").toStdString();
            EXPECT_TRUE(report_.log.first().startsWith(QLatin1String(testCase.logged)))
                << report_.log.first().toStdString();
        } else {
            EXPECT_TRUE(report_.log.isEmpty()) << report_.log.join(" | ").toStdString();
        }
        // Found or not, nothing is opened without the user.
        EXPECT_TRUE(report_.opened.isEmpty());
    }
}

TEST_F(AppUpdaterTest, ARedirectToPlainHttpNamesBothAddresses) {
    const auto updater = updaterWith(setupFor(server_->url("redirect-to-http")));
    updater->init();
    waitForAnswer();

    ASSERT_EQ(report_.log.size(), 1);
    // Both addresses go into one arg() call, which fills the two places in a single pass. The
    // target is the same host, port and file with only the scheme changed to http.
    const QString expected = QStringLiteral("[updater] check failed: refused the redirect from %1 to %2: only https "
                                            "addresses are followed")
                                 .arg(server_->url("redirect-to-http"),
                                      server_->url("newer.xml").replace("https://", "http://"));
    EXPECT_EQ(report_.log.first(), expected);
}

TEST_F(AppUpdaterTest, AFoundReleaseIsOfferedOnceAndNothingIsOpened) {
    const auto updater = updaterWith(setupFor(server_->url("newer.xml")));
    int offers = 0;
    // Connected before init(), so that the offer made by the first check is counted.
    QObject::connect(offer_.get(), &UpdateOffer::offered, [&offers] { ++offers; });

    updater->init();
    waitForAnswer();
    // The second check finds the same release again. The listener hears of it twice, but the offer
    // must stay at one.
    runTask(updater->checkNow());

    EXPECT_EQ(report_.events, QStringList({"checking", "update 1.5.0", "checking", "update 1.5.0"}));
    EXPECT_EQ(offers, 1);
    EXPECT_EQ(offer_->text(), "Version 1.5.0 is available (you have 1.4.0)");
    EXPECT_TRUE(report_.opened.isEmpty());
    // Only the user's click opens a page.
    offer_->openReleaseNotes();
    EXPECT_EQ(report_.opened, QList<QUrl>({QUrl("https://ostrel.chat/releases/1.5.0")}));
}

// Unlike the check that init() starts, checkNow() hands the failure to its caller as an exception.
// Listeners still get "checking" and "failed", so what they show stays right.
TEST_F(AppUpdaterTest, AnExplicitCheckThrowsItsFailureAndReportsIt) {
    const auto updater = updaterWith(setupFor(server_->url("malformed.xml")));

    EXPECT_THROW(runTask(updater->checkNow()), UpdateCheckError);

    ASSERT_EQ(report_.events.size(), 2);
    EXPECT_TRUE(report_.outcome().startsWith("failed: malformed appcast"));
    // The caller logs it: the updater does not.
    EXPECT_TRUE(report_.log.isEmpty());
}

TEST_F(AppUpdaterTest, AnExplicitCheckReadsTheFeedAddressAgain) {
    // Declared before the updater and captured by reference below, so it outlives the updater and
    // a later assignment is seen by the next check.
    QString address = QStringLiteral("http://127.0.0.1:1/appcast.xml");
    AppUpdaterSetup setup = setupFor({});
    setup.feedAddress = [&address] { return address; };
    const auto updater = updaterWith(std::move(setup));

    // A plain http address is refused before anything is fetched.
    try {
        runTask(updater->checkNow());
        ADD_FAILURE() << "no error";
    } catch (const UpdateCheckError &error) {
        EXPECT_EQ(error.message(),
                  "the appcast address must be an https address, not \"http://127.0.0.1:1/appcast.xml\"");
    }
    // The address is judged before the check is announced, so listeners do not even hear
    // "checking".
    EXPECT_TRUE(report_.events.isEmpty());

    // The same updater now works with the new address, which shows that a refused address leaves
    // it usable and that nothing was cached at construction.
    address = server_->url("older.xml");
    runTask(updater->checkNow());
    EXPECT_EQ(report_.events, QStringList({"checking", "up to date"}));
    EXPECT_EQ(updater->feedUrl(), QUrl(server_->url("older.xml")));
}

// init() does not throw for a bad address: the problem ends up in the log and no check begins.
TEST_F(AppUpdaterTest, InitWithAnUnusableAddressLogsAndChecksNothing) {
    const auto updater = updaterWith(setupFor(QStringLiteral("http://ostrel.chat/appcast.xml")));

    updater->init();
    // Gives a check started by mistake time to show up in the events before they are found empty.
    testing::runFor(std::chrono::milliseconds(200));

    ASSERT_EQ(report_.log.size(), 1);
    const QStringList lines = report_.log.first().split('\n');
    // Must be an ASSERT, since lines[1] is read below.
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines.first(), "[updater] init failed: the appcast address must be an https address, not "
                             "\"http://ostrel.chat/appcast.xml\"");
    // The stack trace follows: frames of this program.
    EXPECT_FALSE(lines[1].trimmed().isEmpty());
    EXPECT_TRUE(report_.events.isEmpty());
}

TEST_F(AppUpdaterTest, ChecksAgainOnSchedule) {
    AppUpdaterSetup setup = setupFor(server_->url("same.xml"));
    setup.checkInterval = std::chrono::milliseconds(300);
    const auto updater = updaterWith(std::move(setup));

    updater->init();
    // The first "up to date" comes from the check at init(), so three of them need at least two
    // scheduled repeats, 300 ms apart by the setting above.
    waitUntil([this] { return report_.events.count("up to date") >= 3; }, std::chrono::seconds(20));

    EXPECT_TRUE(report_.log.isEmpty());
}

TEST_F(AppUpdaterTest, AnUpdaterClosedMidCheckReportsNothingMore) {
    auto updater = updaterWith(setupFor(server_->url("stall")));
    updater->init();
    // Waits for "checking", so that the updater is destroyed while its request is open and not
    // before it began.
    waitUntil([this] { return !report_.events.isEmpty(); });

    updater.reset();
    // A callback left over from the destroyed updater would have this time to add an event or a
    // log line.
    testing::runFor(std::chrono::milliseconds(200));

    EXPECT_EQ(report_.events, QStringList({"checking"}));
    EXPECT_TRUE(report_.log.isEmpty());
}

} // namespace
} // namespace ostrel
