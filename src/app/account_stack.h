#pragma once

#include "account_credentials.h"
#include "data/network/xmpp_service.h"
#include "vexal/async/completion.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

namespace ostrel {

class ChatDatabase;
class MessageCrypto;
class Notifier;
class NotificationExtensionKeys;
class OpenPgpService;
class SecureStore;

// What an account's messaging objects are built from.
struct AccountStackSetup {
    // The account's data folder: the chat store and the library's own state.
    QString dataDir{};
    AccountCredentials credentials{};
    // Keeps the recovery code of the own key.
    std::shared_ptr<SecureStore> secureStore{};
    // Receives the own key for the notification extension. Must outlive the
    // stack; null means none (a silent stand-in is used).
    Notifier *notifier = nullptr;
    // Replacements for a deployment or a test (transport, timers, upload component).
    XmppServiceOptions serviceOptions{};
};

// The messaging objects of one account, built the one way the app builds
// them: chat store, OpenPGP service, message crypto and messaging service,
// in that order, and released in reverse. The window, the command-line
// client, the integration tests and the benchmarks all get them from here.
//
// Use: open(), start(), and finally stop() before destroying it.
class AccountStack {
public:
    // Opens the store and builds the objects; nothing touches the network
    // yet. Throws ChatDatabaseError when the store cannot be opened.
    static QCoro::Task<std::unique_ptr<AccountStack>> open(AccountStackSetup setup);
    // Releases the objects in reverse order of creation; without a prior
    // stop() nothing is waited for.
    ~AccountStack();

    AccountStack(const AccountStack &) = delete;
    AccountStack &operator=(const AccountStack &) = delete;

    // Starts the connection and the store repairs; neither is waited for.
    // Throws what creating the library client throws (a JID it cannot parse,
    // a missing native transport). Calling it again does nothing.
    void start();

    enum class Ending {
        // Hangs up and leaves the stream resumable (the app quits, the account is switched).
        hangUp,
        // The user signs out (XmppService::signOut): contacts see the account leave at once.
        signOut,
    };
    // Ends the connection and waits for the store repairs, after which the
    // objects may be destroyed. Never throws.
    QCoro::Task<> stop(Ending ending = Ending::hangUp);

    const QString &dataDir() const { return setup_.dataDir; }
    // The platform's notifier, or the silent stand-in.
    Notifier &notifier() { return *setup_.notifier; }
    ChatDatabase &database() { return *database_; }
    OpenPgpService &pgp() { return *pgp_; }
    MessageCrypto &crypto() { return *crypto_; }
    XmppService &service() { return *service_; }

private:
    explicit AccountStack(AccountStackSetup setup);

    QCoro::Task<> _repairStore();

    AccountStackSetup setup_;
    // Stands in when the setup gives no notifier.
    std::unique_ptr<Notifier> silentNotifier_;

    // Declared in creation order; the destructor releases them in reverse.
    std::unique_ptr<ChatDatabase> database_;
    std::shared_ptr<NotificationExtensionKeys> notificationKeys_;
    std::unique_ptr<OpenPgpService> pgp_;
    std::unique_ptr<MessageCrypto> crypto_;
    std::unique_ptr<XmppService> service_;

    vexal::Completion<bool> repairs_;
    bool started_ = false;
};

} // namespace ostrel
