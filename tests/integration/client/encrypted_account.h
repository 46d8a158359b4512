#pragma once

#include "crypto/chat_database_key_store.h"
#include "crypto/openpgp_service.h"
#include "crypto/pgp_native.h"
#include "data/local/chat_address.h"
#include "data/local/chat_database.h"
#include "data/local/in_memory_secure_store.h"
#include "data/network/openpgp_message_crypto.h"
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

// One device of an account on the local server, as the app builds it: its
// own data folder and chat store, the OpenPGP service over the native
// library, and the messaging service. Records what the service publishes.
class EncryptedDevice {
public:
    static constexpr auto kPassword = "encrypted-exchange-password";

    explicit EncryptedDevice(const QString &bareJid, std::optional<QString> recoveryCode = std::nullopt)
        : bareJid(bareJid) {
        db = runTask(ChatDatabase::open(folder.path(), dbNameForJid(bareJid), std::make_shared<InMemorySecureStore>()));
        pgp = std::make_unique<OpenPgpService>(std::make_shared<ChatDatabaseKeyStore>(*db), PgpNative::shared(), nullptr);
        crypto = std::make_unique<OpenPgpMessageCrypto>(*pgp);
        service = std::make_unique<XmppService>(*db, TestServer::address(), folder.path(), bareJid,
                                                std::move(recoveryCode), *crypto, QString::fromUtf8(kPassword),
                                                XmppServiceOptions{.uploadService = QStringLiteral("upload.localhost")});
        subscriptions.push_back(service->events().listen([this](const XmppEvent &event) { events.push_back(event); }));
        subscriptions.push_back(service->state().listen([this](const XmppEvent &event) { states.push_back(event); }));
    }

    ~EncryptedDevice() {
        if (service)
            runTask(service->disconnect(), std::chrono::seconds(15));
    }

    static QString newAccount(const QString &prefix) {
        const QString jid = TestServer::uniqueUser(prefix) + QStringLiteral("@localhost");
        TestServer::addUser(jid, QString::fromUtf8(kPassword));
        return jid;
    }

    // Signs in and waits until the own key is set up and published.
    void signIn() {
        service->connect();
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
    std::unique_ptr<ChatDatabase> db;
    std::unique_ptr<OpenPgpService> pgp;
    std::unique_ptr<OpenPgpMessageCrypto> crypto;
    std::unique_ptr<XmppService> service;
    std::vector<XmppEvent> events;
    std::vector<XmppEvent> states;
    std::vector<StateStreamSubscription> subscriptions;
};

} // namespace ostrel::testing
