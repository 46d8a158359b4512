#pragma once

#include "account_session.h"
#include "data/network/credential_store.h"
#include "domain/chat_state.h"
#include "domain/state_stream_subscription.h"
#include "presentation/models/chat_view_model.h"
#include "services/push/unread_conversations.h"
#include "vexal/async/completion.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <Qt>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace ostrel {

class Notifier;
class SampleChat;
class SecureStore;
class WindowFocus;

// What the root needs from the process around it.
struct OstrelAppSetup {
    QString dataDir;
    // The instance profile; "" for the default instance.
    QString instance;
    QString serviceDomain;
    // The keychain: credentials, the own presence and recovery codes.
    std::shared_ptr<SecureStore> secureStore;
    // Stands in for the keychain for one run when it turns out unavailable.
    std::function<std::shared_ptr<SecureStore>()> makeVolatileStore;
    // Shows the unread count beside the tray icon and on the launcher.
    std::function<void(qint64)> showUnreadCount;
    // Each conversation's unread count and the open one, when they change:
    // the desktop withdraws the notifications of what the user has read.
    std::function<void(const UnreadConversations &)> showUnreadConversations;
    WindowFocus *windowFocus = nullptr;
    std::function<void()> showWindow;
    // The notification bridge; must outlive the root. Null: a silent one.
    Notifier *notifier = nullptr;
    // Tests replace the native transport here.
    XmppServiceOptions serviceOptions;
    // Between credential loads while the keychain fails.
    std::array<std::chrono::milliseconds, 3> credentialRetryWaits{
        std::chrono::milliseconds(500), std::chrono::milliseconds(1000), std::chrono::milliseconds(1500)};
};

// The root of the window: finds the stored account at start or waits for a
// login, owns that account's objects (one AccountSession at a time) while
// the user is signed in, turns connection events into what the screens show
// (busy flag, error texts, the recovery-code dialog) and keeps the unread
// badge in step with the conversations.
//
// Screens: "booting" while the stored credentials are looked up, "shell"
// while an account is signed in, "login" otherwise.
class OstrelApp : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString screen READ screen NOTIFY screenChanged)
    Q_PROPERTY(bool connecting READ connecting NOTIFY connectingChanged)
    Q_PROPERTY(QString loginError READ loginError NOTIFY loginErrorChanged)
    Q_PROPERTY(QString connectionError READ connectionError NOTIFY connectionErrorChanged)
    Q_PROPERTY(bool darkMode READ darkMode NOTIFY darkModeChanged)
    Q_PROPERTY(QString serviceDomain READ serviceDomain CONSTANT)
    Q_PROPERTY(QString productName READ productName CONSTANT)
    Q_PROPERTY(ostrel::ChatViewModel *chat READ chat NOTIFY chatChanged)
    Q_PROPERTY(qint64 unreadTotal READ unreadTotal NOTIFY unreadTotalChanged)

public:
    static inline const QString kIncorrectCredentials = QStringLiteral("Incorrect username or password.");
    static inline const QString kUnreachable = QStringLiteral("Couldn't reach the server");
    static inline const QString kNoKeyring = QStringLiteral(
        "No keyring is available (Secret Service): you can sign in, but your password will not be saved.");

    explicit OstrelApp(OstrelAppSetup setup, QObject *parent = nullptr);
    ~OstrelApp() override;

    // Tells the notification bridge the app is in front, follows the
    // application's state from now on and starts looking up the stored
    // credentials (not waited for).
    void start();
    // Quitting: closes the signed-in account, leaving its session resumable.
    QCoro::Task<> shutdown();

    QString screen() const;
    bool connecting() const { return connecting_; }
    QString loginError() const { return loginError_.value_or(QString()); }
    QString connectionError() const { return connectionError_.value_or(QString()); }
    bool darkMode() const { return darkMode_; }
    QString serviceDomain() const { return setup_.serviceDomain; }
    QString productName() const { return QStringLiteral("Ostrel"); }
    ChatViewModel *chat() const { return chat_.get(); }
    qint64 unreadTotal() const { return unreadTotal_; }
    // The signed-in account's objects, null while signed out.
    AccountSession *session() const { return session_.get(); }

    // The application came to the front or left it (QGuiApplication's
    // state once start() has run; tests play states here).
    void onApplicationStateChanged(Qt::ApplicationState state);
    // The network is back: the signed-in account reconnects at once rather
    // than after its reconnect delay.
    void onNetworkReturned();

    // The login screen's action; an empty recovery code counts as none.
    Q_INVOKABLE void login(const QString &jid, const QString &password, const QString &host,
                           const QString &recoveryCode);
    Q_INVOKABLE void signOut();
    Q_INVOKABLE void retryConnect();
    Q_INVOKABLE void toggleDarkMode();

    // Sample mode, for the screen gallery and the view tests: the shell over
    // made-up conversations, or the login screen, without an account.
    Q_INVOKABLE void showSampleShell();
    Q_INVOKABLE void showLogin();
    // The shell over a view model that someone else feeds: benchmarks run a
    // chat controller of their own over a store they filled.
    void showChat(std::unique_ptr<ChatViewModel> chat);
    // The sample peer starts or stops typing.
    Q_INVOKABLE void setSamplePeerTyping(const QString &jid, bool typing);
    Q_INVOKABLE void setSampleConnecting(bool connecting);
    Q_INVOKABLE void setSampleLoginError(const QString &text);
    Q_INVOKABLE void setSampleConnectionError(const QString &text);

Q_SIGNALS:
    void screenChanged();
    void connectingChanged();
    void loginErrorChanged();
    void connectionErrorChanged();
    void darkModeChanged();
    void chatChanged();
    void unreadTotalChanged();
    // The account's new recovery code, once per sign-in.
    void recoveryCodeReady(const QString &code);

private:
    enum class Ending { quit, signOut };

    QCoro::Task<> _bootstrap();
    QCoro::Task<> _connectAs(AccountCredentials credentials);
    QCoro::Task<> _teardown(Ending ending = Ending::quit);
    QCoro::Task<> _leaveAccount(Ending ending, std::optional<QString> loginError);
    QCoro::Task<> _saveCredentials(StoredCredentials credentials);
    QCoro::Task<> _clearStoredCredentials();
    void _onServiceState(const XmppEvent &event);
    void _syncBadge(const ChatState *state);
    // The conversations on screen: the account's, the sample's, or none.
    const ChatState *_currentState() const;
    QCoro::Task<> _registerPush();
    void _showChat(std::unique_ptr<ChatViewModel> chat);

    void _setBooting(bool booting);
    void _setConnecting(bool connecting);
    void _setLoginError(std::optional<QString> text);
    void _setConnectionError(std::optional<QString> text);
    bool _usesStoredCredentials() const { return setup_.instance.isEmpty(); }

    OstrelAppSetup setup_;
    // Stands in when the setup gives no notification bridge.
    std::unique_ptr<Notifier> silentNotifier_;
    CredentialStore credentials_;
    std::unique_ptr<AccountSession> session_;
    std::unique_ptr<ChatViewModel> chat_;
    std::unique_ptr<SampleChat> sample_;
    StateStreamSubscription connectionSubscription_;
    StateStreamSubscription badgeSubscription_;
    // Completed while no teardown runs; a new sign-in waits for it.
    vexal::Completion<bool> teardownDone_;
    std::optional<StoredCredentials> pendingCredentials_;
    std::optional<QString> pendingRecoveryCode_;
    std::optional<QString> loginError_;
    std::optional<QString> connectionError_;
    bool started_ = false;
    bool booting_ = true;
    bool connecting_ = false;
    bool connectedOnce_ = false;
    bool authFailed_ = false;
    bool darkMode_ = true;
    bool recoveryDialogShown_ = false;
    // The keychain cannot be reached at all: this run keeps secrets in memory.
    bool keychainUnavailable_ = false;
    qint64 unreadTotal_ = 0;
    // What showUnreadConversations was last given.
    std::optional<UnreadConversations> shownConversations_;
    // Bumped by every sign-in and sign-out; work of an older one stops.
    qint64 signInGeneration_ = 0;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

} // namespace ostrel
