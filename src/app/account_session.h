#pragma once

#include "account_credentials.h"
#include "account_stack.h"
#include "data/network/xmpp_service.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>

namespace ostrel {

class ChatBloc;
class ChatDatabase;
class Notifier;
class OpenPgpService;
class PresenceStore;
class SecureStore;
class WindowFocus;

// What the desktop client and the headless client provide differently.
struct AccountPlatform {
    // Keeps the recovery code and the own presence.
    std::shared_ptr<SecureStore> secureStore{};
    // Local notifications, their taps and replies, system resume. Must
    // outlive the session, which listens to it from open() until it closes;
    // null means none (a silent stand-in is used).
    Notifier *notifier = nullptr;
    // Whether the window is visible and focused; null without a window.
    WindowFocus *windowFocus = nullptr;
    // Brings the window forward after a notification tap; empty without a window.
    std::function<void()> showWindow{};
};

// One signed-in account's objects: the messaging objects (AccountStack) and
// the chat controller, built in that order and torn down in reverse. The
// window and the command-line client both run their account through this
// class, so they drive the very same objects.
//
// Use: open(), subscribe to service().state() and controller().stream() as
// needed, start(), and finally close() before destroying it.
class AccountSession {
public:
    // Opens the store in `dataDir` and builds the objects; nothing touches the
    // network yet. Throws ChatDatabaseError when the store cannot be opened.
    static QCoro::Task<std::unique_ptr<AccountSession>> open(QString dataDir, AccountCredentials credentials,
                                                             AccountPlatform platform,
                                                             XmppServiceOptions serviceOptions = {});
    // Without a prior close() the objects are released in the same reverse
    // order, but nothing is waited for.
    ~AccountSession();

    AccountSession(const AccountSession &) = delete;
    AccountSession &operator=(const AccountSession &) = delete;

    // Starts the connection and the store repairs; neither is waited for.
    // Throws what creating the library client throws (a JID it cannot parse,
    // a missing native transport).
    void start();

    // Teardown: closes the controller, disconnects the service, waits for the
    // store repairs and closes the store. The connection stays resumable (the
    // app quits, the account is switched). Calling it again, or after
    // signOut(), does nothing.
    QCoro::Task<> close();
    // The user signs out: the same teardown, but the service signs out
    // (XmppService::signOut) instead of only hanging up, so contacts see the
    // account go offline at once. Calling it again, or after close(), does nothing.
    QCoro::Task<> signOut();

    bool isClosed() const { return closed_; }
    ChatDatabase &database() { return stack_->database(); }
    OpenPgpService &pgp() { return stack_->pgp(); }
    XmppService &service() { return stack_->service(); }
    ChatBloc &controller() { return *controller_; }

private:
    explicit AccountSession(AccountPlatform platform);

    QCoro::Task<> _tearDown(AccountStack::Ending ending);
    void _destroyObjects();
    void _listenToNotifier();
    void _stopListeningToNotifier();

    AccountPlatform platform_;

    // Declared in creation order; destroyed in reverse.
    std::unique_ptr<AccountStack> stack_;
    std::unique_ptr<PresenceStore> presenceStore_;
    std::unique_ptr<ChatBloc> controller_;

    bool closed_ = false;
    // The notifier's listeners are this session's.
    bool listening_ = false;
    // Notifier callbacks and detached work check this before touching the session.
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

} // namespace ostrel
