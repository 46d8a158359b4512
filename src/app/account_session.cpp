#include "account_session.h"

#include "crypto/chat_database_key_store.h"
#include "crypto/notification_extension_keys.h"
#include "crypto/openpgp_service.h"
#include "crypto/pgp_native.h"
#include "data/local/chat_address.h"
#include "data/local/chat_database.h"
#include "data/local/secure_store.h"
#include "data/network/notifier.h"
#include "data/network/openpgp_message_crypto.h"
#include "data/network/presence_prefs.h"
#include "data/network/silent_notifier.h"
#include "presentation/chat_bloc.h"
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

AccountSession::AccountSession(AccountCredentials credentials, AccountPlatform platform)
    : credentials_(std::move(credentials)), platform_(std::move(platform)) {
    if (platform_.notifier == nullptr) {
        silentNotifier_ = std::make_unique<SilentNotifier>();
        platform_.notifier = silentNotifier_.get();
    }
    repairs_.complete(true);
}

QCoro::Task<std::unique_ptr<AccountSession>> AccountSession::open(QString dataDir, AccountCredentials credentials,
                                                                  AccountPlatform platform,
                                                                  XmppServiceOptions serviceOptions) {
    std::unique_ptr<AccountSession> session(new AccountSession(std::move(credentials), std::move(platform)));
    auto &creds = session->credentials_;
    auto &notifier = *session->platform_.notifier;

    auto opening = ChatDatabase::open(dataDir, dbNameForJid(creds.jid), session->platform_.secureStore);
    session->database_ = co_await std::move(opening);
    auto &database = *session->database_;

    session->notificationKeys_ = std::make_shared<NotifierExtensionKeys>(notifier);
    session->pgp_ = std::make_unique<OpenPgpService>(std::make_shared<ChatDatabaseKeyStore>(database),
                                                     PgpNative::shared(), session->notificationKeys_);
    session->crypto_ = std::make_unique<OpenPgpMessageCrypto>(*session->pgp_);

    // An empty code counts as none: the service then never tries a restore with it.
    std::optional<QString> recoveryCode = creds.recoveryCode;
    if (recoveryCode && recoveryCode->trimmed().isEmpty())
        recoveryCode.reset();
    session->service_ = std::make_unique<XmppService>(database, creds.host, dataDir, creds.jid, recoveryCode,
                                                      *session->crypto_, creds.password, std::move(serviceOptions));

    session->presenceStore_ = std::make_unique<PresenceStore>(*session->platform_.secureStore);
    session->controller_ = std::make_unique<ChatBloc>(session->platform_.windowFocus, database, *session->service_,
                                                      *session->presenceStore_, notifier);
    session->_listenToNotifier();
    co_return session;
}

AccountSession::~AccountSession() {
    lifetime_.reset();
    _stopListeningToNotifier();
    _destroyObjects();
}

void AccountSession::_destroyObjects() {
    // Reverse order of creation, whatever the declaration order says.
    controller_.reset();
    presenceStore_.reset();
    service_.reset();
    crypto_.reset();
    pgp_.reset();
    notificationKeys_.reset();
    database_.reset();
}

void AccountSession::_listenToNotifier() {
    auto &notifier = *platform_.notifier;
    const std::weak_ptr<int> alive = lifetime_;
    notifier.listenTaps([this, alive](const QString &jid) {
        if (alive.expired() || closed_)
            return;
        controller_->dispatch(SelectChat{.jid = jid});
        if (platform_.showWindow)
            platform_.showWindow();
    });
    notifier.listenReplies([this, alive](const QString &jid, const QString &text) {
        if (alive.expired() || closed_)
            return;
        controller_->dispatch(SendMessage{.text = text, .jid = jid});
    });
    notifier.listenSystemResume([this, alive] {
        if (alive.expired() || closed_)
            return;
        service_->onSystemResume();
    });
    listening_ = true;
}

// Taps and replies that come while no account is signed in then wait for
// the next sign-in instead of reaching a closed one.
void AccountSession::_stopListeningToNotifier() {
    if (!std::exchange(listening_, false))
        return;
    auto &notifier = *platform_.notifier;
    notifier.listenTaps({});
    notifier.listenReplies({});
    notifier.listenSystemResume({});
}

void AccountSession::start() {
    if (started_ || closed_)
        return;
    started_ = true;
    service_->connect();
    repairs_ = vexal::Completion<bool>();
    _repairStore();
}

QCoro::Task<> AccountSession::_repairStore() {
    auto done = repairs_;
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

QCoro::Task<> AccountSession::close() {
    auto closing = _tearDown(Ending::close);
    co_await std::move(closing);
}

QCoro::Task<> AccountSession::signOut() {
    auto signingOut = _tearDown(Ending::signOut);
    co_await std::move(signingOut);
}

QCoro::Task<> AccountSession::_tearDown(Ending ending) {
    if (closed_)
        co_return;
    closed_ = true;
    _stopListeningToNotifier();
    try {
        auto closing = controller_->close();
        co_await std::move(closing);
    } catch (const std::exception &error) {
        vexal::Log::current().warning(QStringLiteral("[session] controller close failed: ") + describe(error));
    }
    try {
        auto disconnecting = ending == Ending::signOut ? service_->signOut() : service_->disconnect();
        co_await std::move(disconnecting);
    } catch (const std::exception &error) {
        vexal::Log::current().warning(QStringLiteral("[session] disconnect failed: ") + describe(error));
    }
    // The repairs write to the store: let them finish before it closes.
    auto repairs = repairs_;
    co_await repairs;
    _destroyObjects();
}

} // namespace ostrel
