/*
 * Ties one account's stack, presence store and chat controller together and runs them from opening
 * to teardown. open() builds the three in that order and then registers notifier listeners, which
 * turn taps and replies into controller events and a system resume into a service call. start()
 * hands over to the stack; close() and signOut() share one teardown and differ only in the ending
 * they pass. The closed_ flag keeps callbacks, a late start() and a second teardown away from
 * released objects.
 */
#include "account_session.h"

#include "data/local/secure_store.h"
#include "data/network/notifier.h"
#include "data/network/presence_prefs.h"
#include "presentation/chat_bloc.h"
#include "vexal/log/log.h"

#include <utility>

namespace ostrel {

namespace {

QString describe(const std::exception &error) { return QString::fromUtf8(error.what()); }

} // namespace

AccountSession::AccountSession(AccountPlatform platform) : platform_(std::move(platform)) {}

QCoro::Task<std::unique_ptr<AccountSession>> AccountSession::open(QString dataDir, AccountCredentials credentials,
                                                                  AccountPlatform platform,
                                                                  XmppServiceOptions serviceOptions) {
    // Owned from the first step, so a throw while the stack opens destroys the half-built session;
    // listening_ is still false then, and the possibly null notifier is not touched.
    std::unique_ptr<AccountSession> session(new AccountSession(std::move(platform)));
    auto &platformSide = session->platform_;

    auto building = AccountStack::open(AccountStackSetup{.dataDir = std::move(dataDir),
                                                         .credentials = std::move(credentials),
                                                         .secureStore = platformSide.secureStore,
                                                         .notifier = platformSide.notifier,
                                                         .serviceOptions = std::move(serviceOptions)});
    session->stack_ = co_await std::move(building);
    // Without a platform notifier, the stack's silent stand-in serves the controller too.
    platformSide.notifier = &session->stack_->notifier();

    session->presenceStore_ = std::make_unique<PresenceStore>(*platformSide.secureStore);
    session->controller_ = std::make_unique<ChatBloc>(platformSide.windowFocus, session->stack_->database(),
                                                      session->stack_->service(), *session->presenceStore_,
                                                      *platformSide.notifier);
    session->_listenToNotifier();
    co_return session;
}

AccountSession::~AccountSession() {
    lifetime_.reset();
    _stopListeningToNotifier();
    _destroyObjects();
}

void AccountSession::_destroyObjects() {
    // Reverse order of creation, whatever the declaration order says; the
    // stack releases its own objects in reverse too.
    controller_.reset();
    presenceStore_.reset();
    stack_.reset();
}

void AccountSession::_listenToNotifier() {
    auto &notifier = *platform_.notifier;
    const std::weak_ptr<int> alive = lifetime_;
    notifier.listenTaps([this, alive](const QString &jid) {
        // The order matters: closed_ is a member and may be read only once alive shows that the
        // session still exists. The destructor expires alive as its first step.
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
        service().onSystemResume();
    });
    listening_ = true;
}

// Taps and replies that come while no account is signed in then wait for
// the next sign-in instead of reaching a closed one.
void AccountSession::_stopListeningToNotifier() {
    // Clearing the flag makes the removal run once per registration. After a teardown the
    // destructor comes here again, when a silent notifier owned by the stack is already gone and
    // must not be dereferenced.
    if (!std::exchange(listening_, false))
        return;
    auto &notifier = *platform_.notifier;
    notifier.listenTaps({});
    notifier.listenReplies({});
    notifier.listenSystemResume({});
}

void AccountSession::start() {
    if (closed_)
        return;
    stack_->start();
}

QCoro::Task<> AccountSession::close() {
    auto closing = _tearDown(AccountStack::Ending::hangUp);
    co_await std::move(closing);
}

QCoro::Task<> AccountSession::signOut() {
    auto signingOut = _tearDown(AccountStack::Ending::signOut);
    co_await std::move(signingOut);
}

QCoro::Task<> AccountSession::_tearDown(AccountStack::Ending ending) {
    if (closed_)
        co_return;
    // Set before the first suspension, so an overlapping second call returns at once, without
    // waiting for the first to finish.
    closed_ = true;
    _stopListeningToNotifier();
    // A failed controller close is only logged, so the connection is still ended and the repairs
    // are still waited for.
    try {
        auto closing = controller_->close();
        co_await std::move(closing);
    } catch (const std::exception &error) {
        vexal::Log::current().warning(QStringLiteral("[session] controller close failed: ") + describe(error));
    }
    auto stopping = stack_->stop(ending);
    co_await std::move(stopping);
    // Must follow stop(), since the repairs it waits for use the database and the service.
    // Afterwards the object accessors would dereference null.
    _destroyObjects();
}

} // namespace ostrel
