#pragma once

#include "account_stack.h"
#include "data/local/chat_database.h"
#include "data/local/in_memory_secure_store.h"
#include "fault_server.h"
#include "run_task.h"
#include "data/local/message_window_change.h"
#include "signed_in.h"
#include "wait_until.h"

#include <QTemporaryDir>
#include <QUuid>

#include <chrono>
#include <memory>
#include <optional>

namespace ostrel::testing {

// Every visible message of the conversation with `peer`, newest first
// (getMessages answers one page only).
inline QList<ChatMessage> wholeConversation(ChatDatabase &database, const QString &peer) {
    std::optional<QList<ChatMessage>> window;
    auto watch = database.watchMessages(peer, 1000000, [&](const MessageWindowChange &change) {
        if (!window)
            window.emplace();
        change.applyTo(*window);
    });
    waitUntil([&] { return window.has_value(); }, std::chrono::seconds(20));
    return *window;
}

// One account in the test's own process, built by the app's AccountStack in a
// data folder of its own and connected to `address` (the fault proxy).
class FaultDevice {
public:
    static constexpr auto kPassword = "fault-injection-password";

    FaultDevice(QString bareJid, const QString &address) : bareJid(std::move(bareJid)) {
        account = runTask(AccountStack::open(AccountStackSetup{
            .dataDir = folder.path(),
            .credentials = {.jid = this->bareJid, .password = QString::fromUtf8(kPassword), .host = address},
            .secureStore = std::make_shared<InMemorySecureStore>(),
            .serviceOptions = {.uploadService = QStringLiteral("upload.localhost")}}));
    }

    ~FaultDevice() { runTask(account->stop(), std::chrono::seconds(15)); }

    static QString newAccount(const QString &prefix) {
        const QString jid = prefix + QUuid::createUuid().toString(QUuid::Id128).left(12) + QStringLiteral("@localhost");
        FaultServer::addUser(jid, QString::fromUtf8(kPassword));
        return jid;
    }

    void signIn() {
        account->start();
        runTask(untilSignedIn(*account), std::chrono::seconds(100));
    }

    XmppService &service() { return account->service(); }
    QList<ChatMessage> messagesWith(const QString &peer) { return wholeConversation(account->database(), peer); }

    QString bareJid;
    QTemporaryDir folder;
    std::unique_ptr<AccountStack> account;
};

} // namespace ostrel::testing
