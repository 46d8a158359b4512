#pragma once

#include "account_stack.h"
#include "crypto/openpgp_service.h"
#include "data/local/chat_database.h"
#include "data/local/in_memory_secure_store.h"
#include "data/network/xmpp_service.h"
#include "run_task.h"
#include "test_server.h"
#include "wait_until.h"

#include <QTemporaryDir>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace ostrel::testing {

// One device of an account on the local server, its objects built by the
// app's own AccountStack in a data folder of its own. Records what the
// service publishes.
class EncryptedDevice {
public:
    static constexpr auto kPassword = "encrypted-exchange-password";

    explicit EncryptedDevice(const QString &bareJid, std::optional<QString> recoveryCode = std::nullopt)
        : bareJid(bareJid) {
        account = runTask(AccountStack::open(AccountStackSetup{
            .dataDir = folder.path(),
            .credentials = {.jid = bareJid, .password = QString::fromUtf8(kPassword), .host = TestServer::address(),
                            .recoveryCode = std::move(recoveryCode)},
            .secureStore = std::make_shared<InMemorySecureStore>(),
            .serviceOptions = {.uploadService = QStringLiteral("upload.localhost")}}));
        db = &account->database();
        pgp = &account->pgp();
        service = &account->service();
        subscriptions.push_back(service->events().listen([this](const XmppEvent &event) { events.push_back(event); }));
        subscriptions.push_back(service->state().listen([this](const XmppEvent &event) { states.push_back(event); }));
    }

    ~EncryptedDevice() {
        runTask(account->stop(), std::chrono::seconds(15));
    }

    static QString newAccount(const QString &prefix) {
        const QString jid = TestServer::uniqueUser(prefix) + QStringLiteral("@localhost");
        TestServer::addUser(jid, QString::fromUtf8(kPassword));
        return jid;
    }

    // Signs in and waits until the own key is set up and published.
    void signIn() {
        account->start();
        waitUntil([this] { return service->isSessionReady() && pgp->isReady(); }, std::chrono::seconds(60));
        // Publication follows the key; a peer fetching too early would find
        // nothing, and a device leaving before its escrow is up would leave
        // the next device without a way to restore the key.
        waitUntil([this] { return runTask(service->fetchOwnPublicBundle()).has_value(); }, std::chrono::seconds(20));
        waitUntil([this] { return runTask(service->fetchOwnSecretBundle()).has_value(); }, std::chrono::seconds(20));
    }

    int count(XmppEventType type) const {
        int n = 0;
        for (const auto &event : states)
            n += event.type == type;
        for (const auto &event : events)
            n += event.type == type;
        return n;
    }

    std::optional<ChatMessage> stored(const QString &localId) { return runTask(db->getByLocalId(localId)); }
    QList<ChatMessage> messagesWith(const QString &peer) { return runTask(db->getMessages(peer)); }

    QString bareJid;
    QTemporaryDir folder;
    std::unique_ptr<AccountStack> account;
    // The account's objects, for short access.
    ChatDatabase *db = nullptr;
    OpenPgpService *pgp = nullptr;
    XmppService *service = nullptr;
    std::vector<XmppEvent> events;
    std::vector<XmppEvent> states;
    std::vector<StateStreamSubscription> subscriptions;
};

} // namespace ostrel::testing
