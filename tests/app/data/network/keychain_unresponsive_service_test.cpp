#include "data/local/keychain_secure_store.h"
#include "data/network/credential_store.h"
#include "keychain_test_mode.h"
#include "run_task.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace ostrel {
namespace {

using namespace std::chrono_literals;
using testing::runTask;

// Owns the Secret Service name on the private session bus and answers every
// call late, with an error: a keychain that keeps the caller waiting.
class SlowSecretService : public QDBusVirtualObject {
public:
    explicit SlowSecretService(std::chrono::milliseconds answerDelay) : answerDelay_(answerDelay) {}

    bool start() {
        auto bus = QDBusConnection::sessionBus();
        return bus.registerVirtualObject(QStringLiteral("/org/freedesktop/secrets"), this,
                                         QDBusConnection::SubPath) &&
               bus.registerService(QStringLiteral("org.freedesktop.secrets"));
    }

    ~SlowSecretService() override {
        auto bus = QDBusConnection::sessionBus();
        bus.unregisterService(QStringLiteral("org.freedesktop.secrets"));
        bus.unregisterObject(QStringLiteral("/org/freedesktop/secrets"), QDBusConnection::UnregisterTree);
    }

    QString introspect(const QString &) const override { return {}; }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override {
        ++received_;
        QTimer::singleShot(answerDelay_, this, [this, message, connection] {
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.Failed"),
                                                     QStringLiteral("slow secret service refuses")));
        });
        return true;
    }

    int received() const { return received_; }

private:
    std::chrono::milliseconds answerDelay_;
    int received_ = 0;
};

class KeychainUnresponsiveServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        OSTREL_REQUIRE_KEYCHAIN_MODE("bus-only");
        service = std::make_unique<SlowSecretService>(1500ms);
        ASSERT_TRUE(service->start());
    }

    std::unique_ptr<SlowSecretService> service;
};

TEST_F(KeychainUnresponsiveServiceTest, TimesOutAndOutlivesTheLateAnswer) {
    auto keychain = std::make_unique<KeychainSecureStore>(QStringLiteral("OstrelTest"), 200ms);
    QStringList lines;
    {
        CredentialStore credentials(*keychain, [&](const QString &line) { lines.append(line); });
        EXPECT_EQ(runTask(credentials.load(), 5s), std::nullopt);
    }
    EXPECT_EQ(lines, QStringList{"[CredentialStore] load FAILED: keychain read did not finish within 200 ms"});
    // The job is still waiting for the service; its late answer must find
    // neither the store nor the caller.
    keychain.reset();

    // The next job waits behind the late one; once that has had its answer
    // the keychain works again and reports the service's refusal rather than
    // a time-out.
    KeychainSecureStore patient(QStringLiteral("OstrelTest"), 20s);
    try {
        runTask(patient.write(QStringLiteral("k"), QStringLiteral("v")), 30s);
        ADD_FAILURE() << "the write should fail";
    } catch (const SecureStoreUnavailable &error) {
        ADD_FAILURE() << "a refusing service is there: " << error.what();
    } catch (const SecureStoreError &error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).startsWith("keychain write failed: ")) << error.what();
    }
    EXPECT_GE(service->received(), 2); // both jobs did reach the service
}

// A service that is there but too slow is a failing store (worth another
// try), not a missing one.
TEST_F(KeychainUnresponsiveServiceTest, EveryOperationIsBoundedAndASlowServiceIsNotAMissingOne) {
    KeychainSecureStore keychain(QStringLiteral("OstrelTest"), 100ms);
    const auto failureOf = [](auto task) -> std::string {
        try {
            runTask(std::move(task), 5s);
        } catch (const SecureStoreUnavailable &error) {
            return std::string("unavailable: ") + error.what();
        } catch (const SecureStoreError &error) {
            return std::string("failed: ") + error.what();
        }
        return "succeeded";
    };
    EXPECT_EQ(failureOf(keychain.read(QStringLiteral("k"))), "failed: keychain read did not finish within 100 ms");
    EXPECT_EQ(failureOf(keychain.write(QStringLiteral("k"), QStringLiteral("v"))),
              "failed: keychain write did not finish within 100 ms");
    EXPECT_EQ(failureOf(keychain.remove(QStringLiteral("k"))), "failed: keychain delete did not finish within 100 ms");

    QStringList lines;
    CredentialStore credentials(keychain, [&](const QString &line) { lines.append(line); });
    EXPECT_EQ(runTask(credentials.lookup(), 5s),
              (CredentialLookup{CredentialLookup::Outcome::storeFailed, std::nullopt,
                                "keychain read did not finish within 100 ms"}));
}

} // namespace
} // namespace ostrel
