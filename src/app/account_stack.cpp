/*
 * Builds one account's messaging objects, starts them and winds them down. The constructor
 * normalises the setup first, so later steps can rely on a non-null notifier. Objects made early
 * in open() are handed to later ones: the database goes to the key store and the service, the
 * OpenPGP service to the message crypto. start() launches the connection and the store repairs
 * without waiting, and repairs_ tells stop() when the repairs are through.
 */
#include "account_stack.h"

#include "crypto/chat_database_key_store.h"
#include "crypto/notification_extension_keys.h"
#include "crypto/openpgp_service.h"
#include "crypto/pgp_native.h"
#include "data/local/chat_address.h"
#include "data/local/chat_database.h"
#include "data/network/notifier.h"
#include "data/network/openpgp_message_crypto.h"
#include "data/network/silent_notifier.h"
#include "vexal/log/log.h"

#include <utility>

namespace ostrel {

namespace {

// The OpenPGP service hands the own key to the notification extension; the
// extension is reached through the platform's notifier.
class NotifierExtensionKeys : public NotificationExtensionKeys {
public:
    explicit NotifierExtensionKeys(Notifier &notifier) : notifier_(notifier) {}

    void storeNseKeys(const QString &password, const QString &secret) override {
        notifier_.storeNseKeys(password, secret);
    }

private:
    Notifier &notifier_;
};

QString describe(const std::exception &error) { return QString::fromUtf8(error.what()); }

} // namespace

AccountStack::AccountStack(AccountStackSetup setup) : setup_(std::move(setup)) {
    if (setup_.notifier == nullptr) {
        silentNotifier_ = std::make_unique<SilentNotifier>();
        setup_.notifier = silentNotifier_.get();
    }
    // An empty code counts as none: the service then never tries a restore with it.
    auto &recoveryCode = setup_.credentials.recoveryCode;
    // Trimming is only for the test: a code of three spaces is dropped, while " abc " is kept with
    // its spaces.
    if (recoveryCode && recoveryCode->trimmed().isEmpty())
        recoveryCode.reset();
    // Completed from the outset, so stop() does not wait forever on a stack that was never
    // started.
    repairs_.complete(true);
}

QCoro::Task<std::unique_ptr<AccountStack>> AccountStack::open(AccountStackSetup setup) {
    std::unique_ptr<AccountStack> stack(new AccountStack(std::move(setup)));
    // These references point into the heap-allocated stack, which this coroutine owns, so they
    // stay valid across the suspension below.
    const auto &dataDir = stack->setup_.dataDir;
    const auto &creds = stack->setup_.credentials;

    auto opening = ChatDatabase::open(dataDir, dbNameForJid(creds.jid), stack->setup_.secureStore);
    stack->database_ = co_await std::move(opening);
    auto &database = *stack->database_;

    stack->notificationKeys_ = std::make_shared<NotifierExtensionKeys>(*stack->setup_.notifier);
    stack->pgp_ = std::make_unique<OpenPgpService>(std::make_shared<ChatDatabaseKeyStore>(database),
                                                   PgpNative::shared(), stack->notificationKeys_);
    stack->crypto_ = std::make_unique<OpenPgpMessageCrypto>(*stack->pgp_);
    stack->service_ = std::make_unique<XmppService>(database, creds.host, dataDir, creds.jid, creds.recoveryCode,
                                                    *stack->crypto_, creds.password, stack->setup_.serviceOptions);
    co_return stack;
}

AccountStack::~AccountStack() {
    // Reverse order of creation, whatever the declaration order says.
    service_.reset();
    // The service goes first because it was built with references to the crypto and the database.
    crypto_.reset();
    pgp_.reset();
    notificationKeys_.reset();
    database_.reset();
}

void AccountStack::start() {
    if (std::exchange(started_, true))
        return;
    // Connecting comes before repairs_ is replaced: if it throws, the completion is still the
    // finished one and stop() can return.
    service_->connect();
    repairs_ = vexal::Completion<bool>();
    // The returned task is dropped and the coroutine runs on by itself; its end is visible only
    // through repairs_.
    _repairStore();
}

QCoro::Task<> AccountStack::_repairStore() {
    auto done = repairs_;
    // The two steps share one try block, so a failed cleanup skips the deduplication. Either way
    // the completion below is reached, which stop() depends on.
    try {
        auto cleaning = database_->cleanupSessions(service_->ownBareJid());
        co_await std::move(cleaning);
        auto deduping = database_->dedupeSessions();
        co_await std::move(deduping);
    } catch (const std::exception &error) {
        vexal::Log::current().warning(QStringLiteral("[session] store repair failed: ") + describe(error));
    }
    done.complete(true);
}

QCoro::Task<> AccountStack::stop(Ending ending) {
    try {
        auto disconnecting = ending == Ending::signOut ? service_->signOut() : service_->disconnect();
        co_await std::move(disconnecting);
    } catch (const std::exception &error) {
        vexal::Log::current().warning(QStringLiteral("[session] disconnect failed: ") + describe(error));
    }
    // The repairs write to the store: let them finish before it closes.
    auto repairs = repairs_;
    co_await repairs;
}

} // namespace ostrel
