#include "ostrel_app.h"

#include "data/local/chat_database_error.h"
#include "data/local/secure_store.h"
#include "data/network/notifier.h"
#include "data/network/silent_notifier.h"
#include "data/network/xmpp_service.h"
#include "build_settings.h"
#include "presentation/chat_bloc.h"
#include "presentation/models/chat_view_model.h"
#include "presentation/models/sample_chat.h"
#include "vexal/connection/server_address.h"
#include "vexal/connection/server_address_exception.h"
#include "vexal/log/log.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QTextStream>
#include <QTimer>

#include <utility>

namespace ostrel {

namespace {

// The service's user directory as the views read it.
QCoro::Task<QList<UserSearchResult>> searchDirectory(XmppService &service, QString query) {
    auto searching = service.searchUsers(std::move(query));
    const QList<SearchResult> found = co_await std::move(searching);
    QList<UserSearchResult> results;
    for (const SearchResult &hit : found)
        results.append({hit.jid, hit.name.isEmpty() ? std::nullopt : std::optional<QString>(hit.name)});
    co_return results;
}

void writeConsoleLine(const QString &line) {
    QTextStream(stdout) << line << Qt::endl;
}

QString describe(const std::exception &error) {
    return QString::fromUtf8(error.what());
}

QCoro::Task<> sleepFor(std::chrono::milliseconds duration) {
    vexal::Completion<bool> elapsed;
    QTimer::singleShot(duration, [elapsed]() mutable { elapsed.complete(true); });
    co_await elapsed;
}

qint64 unreadSum(const ChatState &state) {
    qint64 sum = 0;
    for (const ChatSession &session : state.sessions)
        sum += session.unreadCount;
    return sum;
}

UnreadConversations unreadConversations(const ChatState *state) {
    UnreadConversations conversations;
    if (!state)
        return conversations;
    for (const ChatSession &session : state->sessions)
        conversations.unreadByJid.insert(session.remoteJid, session.unreadCount);
    conversations.openChat = state->activeChatJid;
    return conversations;
}

} // namespace

OstrelApp::OstrelApp(OstrelAppSetup setup, QObject *parent)
    : QObject(parent), setup_(std::move(setup)), credentials_(*setup_.secureStore) {
    if (!setup_.notifier) {
        silentNotifier_ = std::make_unique<SilentNotifier>();
        setup_.notifier = silentNotifier_.get();
    }
    teardownDone_.complete(true);
}

OstrelApp::~OstrelApp() {
    lifetime_.reset();
    if (started_)
        setup_.notifier->setAppActive(false);
    connectionSubscription_ = {};
    badgeSubscription_ = {};
    chat_.reset();
}

QString OstrelApp::screen() const {
    if (booting_)
        return QStringLiteral("booting");
    return chat_ ? QStringLiteral("shell") : QStringLiteral("login");
}

void OstrelApp::start() {
    if (std::exchange(started_, true))
        return;
    // Tests run without a GUI application and play the states themselves.
    if (auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(application, &QGuiApplication::applicationStateChanged, this, &OstrelApp::onApplicationStateChanged);
    setup_.notifier->setAppActive(true);
    setup_.notifier->_ensureHandler();
    _bootstrap();
}

void OstrelApp::onApplicationStateChanged(Qt::ApplicationState state) {
    if (state != Qt::ApplicationActive) {
        setup_.notifier->setAppActive(false);
        return;
    }
    setup_.notifier->setAppActive(true);
    _syncBadge(_currentState());
}

void OstrelApp::onNetworkReturned() {
    // Rejected credentials are on their way out: no new attempt with them.
    if (!session_ || authFailed_)
        return;
    XmppService &service = session_->service();
    // A session that looks up may hang on a dead link: it reconnects the way
    // a wake from sleep does. One that is down stops waiting for its delay.
    if (service.isSessionReady())
        service.onSystemResume();
    else
        retryConnect();
}

QCoro::Task<> OstrelApp::_bootstrap() {
    const std::weak_ptr<int> alive = lifetime_;
    std::optional<StoredCredentials> found;
    if (_usesStoredCredentials()) {
        // Only a keychain that fails is asked again: an answer that nothing
        // is stored, or that there is no keychain at all, is final.
        for (std::size_t attempt = 0; attempt < setup_.credentialRetryWaits.size(); ++attempt) {
            auto looking = credentials_.lookup();
            const CredentialLookup lookup = co_await std::move(looking);
            if (alive.expired())
                co_return;
            if (lookup.outcome == CredentialLookup::Outcome::found) {
                found = lookup.credentials;
                break;
            }
            if (lookup.outcome == CredentialLookup::Outcome::nothingStored)
                break;
            if (lookup.outcome == CredentialLookup::Outcome::storeUnavailable) {
                keychainUnavailable_ = true;
                _setLoginError(kNoKeyring);
                break;
            }
            auto waiting = sleepFor(setup_.credentialRetryWaits[attempt]);
            co_await std::move(waiting);
            if (alive.expired())
                co_return;
        }
    }
    if (!found) {
        _syncBadge(nullptr);
        _setBooting(false);
        co_return;
    }
    auto connecting = _connectAs(AccountCredentials{.jid = found->jid, .password = found->password, .host = found->host});
    co_await std::move(connecting);
}

void OstrelApp::login(const QString &jid, const QString &password, const QString &host, const QString &recoveryCode) {
    if (sample_) {
        setSampleConnecting(true);
        return;
    }
    // An unreadable server address never reaches a connection: the login
    // screen says what to fix.
    try {
        vexal::ServerAddress::fromText(host);
    } catch (const vexal::ServerAddressException &error) {
        _setConnecting(false);
        _setLoginError(error.message());
        return;
    }
    pendingRecoveryCode_ = recoveryCode.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(recoveryCode);
    recoveryDialogShown_ = false;
    _setConnecting(true);
    _setLoginError(std::nullopt);
    _connectAs(AccountCredentials{.jid = jid, .password = password, .host = host});
}

QCoro::Task<> OstrelApp::_connectAs(AccountCredentials credentials) {
    const std::weak_ptr<int> alive = lifetime_;
    const qint64 generation = ++signInGeneration_;
    auto tearingDown = _teardown();
    co_await std::move(tearingDown);
    if (alive.expired() || generation != signInGeneration_)
        co_return;

    credentials.recoveryCode = std::exchange(pendingRecoveryCode_, std::nullopt);
    std::shared_ptr<SecureStore> secrets = setup_.secureStore;
    if (keychainUnavailable_ && setup_.makeVolatileStore)
        secrets = setup_.makeVolatileStore();
    AccountPlatform platform{.secureStore = secrets,
                             .notifier = setup_.notifier,
                             .windowFocus = setup_.windowFocus,
                             .showWindow = setup_.showWindow};
    std::unique_ptr<AccountSession> session;
    std::optional<QString> failure;
    try {
        auto opening = AccountSession::open(setup_.dataDir, credentials, platform, setup_.serviceOptions);
        session = co_await std::move(opening);
    } catch (const std::exception &error) {
        failure = QStringLiteral("Couldn't open the local store: ") + describe(error);
    }
    if (alive.expired() || generation != signInGeneration_) {
        if (session) {
            auto closing = session->close();
            co_await std::move(closing);
        }
        co_return;
    }
    if (failure) {
        writeConsoleLine(QStringLiteral("[main] ") + *failure);
        _setConnecting(false);
        _setLoginError(failure);
        _setBooting(false);
        co_return;
    }

    session_ = std::move(session);
    pendingCredentials_ = StoredCredentials{credentials.jid, credentials.password, credentials.host};
    connectionSubscription_ =
        session_->service().state().listen([this](const XmppEvent &event) { _onServiceState(event); });
    auto &controller = session_->controller();
    _syncBadge(&controller.state());
    badgeSubscription_ = controller.stream().listen([this](const ChatState &state) {
        _syncBadge(&state);
        if (chat_)
            chat_->setState(state);
    });

    XmppService &service = session_->service();
    auto chat = std::make_unique<ChatViewModel>(ChatViewModel::Services{
        .dispatch = [&controller](ChatEvent event) { controller.dispatch(std::move(event)); },
        .closeChat = [&controller] { controller._closeChat(); },
        .sendChatState = [&service](const QString &jid, const QString &state) { service.sendChatState(jid, state); },
        .searchUsers = [&service](QString query) { return searchDirectory(service, std::move(query)); },
        .uploadHost = BuildSettings::uploadService(),
    });
    chat->setState(controller.state());
    connectedOnce_ = false;
    authFailed_ = false;
    _setConnecting(true);
    _setLoginError(std::nullopt);
    _setConnectionError(std::nullopt);
    _showChat(std::move(chat));
    _setBooting(false);

    std::optional<QString> refused;
    try {
        session_->start();
    } catch (const std::exception &error) {
        refused = describe(error);
    }
    if (!refused)
        co_return;
    // A JID the library cannot parse, or no native transport: the user gets
    // the reason on the login screen and nothing is kept.
    writeConsoleLine(QStringLiteral("[main] cannot connect: ") + *refused);
    pendingCredentials_.reset();
    auto tearing = _teardown();
    co_await std::move(tearing);
    if (alive.expired())
        co_return;
    _setConnecting(false);
    _setLoginError(QStringLiteral("Couldn't connect: ") + *refused);
}

QCoro::Task<> OstrelApp::_teardown(Ending ending) {
    const std::weak_ptr<int> alive = lifetime_;
    // One teardown at a time: a later one waits for the running one.
    auto running = teardownDone_;
    co_await running;
    if (alive.expired() || !session_)
        co_return;
    vexal::Completion<bool> done;
    teardownDone_ = done;

    connectionSubscription_ = {};
    badgeSubscription_ = {};
    // The views let go of the controller before it closes.
    _showChat(nullptr);
    std::unique_ptr<AccountSession> session = std::move(session_);
    try {
        auto closing = ending == Ending::signOut ? session->signOut() : session->close();
        co_await std::move(closing);
    } catch (const std::exception &error) {
        vexal::Log::current().warning(QStringLiteral("[main] teardown failed: ") + describe(error));
    }
    session.reset();
    done.complete(true);
    if (!alive.expired())
        _syncBadge(nullptr);
}

QCoro::Task<> OstrelApp::shutdown() {
    ++signInGeneration_;
    auto tearing = _teardown(Ending::quit);
    co_await std::move(tearing);
}

void OstrelApp::_onServiceState(const XmppEvent &event) {
    switch (event.type) {
    case XmppEventType::connected:
        if (pendingCredentials_ && _usesStoredCredentials() && !keychainUnavailable_)
            _saveCredentials(*pendingCredentials_);
        pendingCredentials_.reset();
        _registerPush();
        connectedOnce_ = true;
        authFailed_ = false;
        _setConnecting(false);
        _setLoginError(std::nullopt);
        _setConnectionError(std::nullopt);
        break;
    case XmppEventType::disconnected:
        if (authFailed_)
            break;
        _setConnecting(false);
        if (!connectedOnce_)
            _setConnectionError(kUnreachable);
        break;
    case XmppEventType::reconnecting:
        _setConnecting(true);
        _setConnectionError(std::nullopt);
        break;
    case XmppEventType::authFailed:
        authFailed_ = true;
        _leaveAccount(Ending::quit, kIncorrectCredentials);
        break;
    case XmppEventType::keyBackupRequired: {
        const QString code = event.body.value_or(QString());
        if (!code.isEmpty() && !recoveryDialogShown_) {
            recoveryDialogShown_ = true;
            Q_EMIT recoveryCodeReady(code);
        }
        break;
    }
    default:
        break;
    }
}

// Hands the device's push token to the server, when the platform has one.
QCoro::Task<> OstrelApp::_registerPush() {
    if (!session_)
        co_return;
    const std::weak_ptr<int> alive = lifetime_;
    const qint64 generation = signInGeneration_;
    auto stillCurrent = [&] { return !alive.expired() && generation == signInGeneration_ && session_; };
    try {
        auto asking = setup_.notifier->ensureToken();
        const std::optional<QString> token = co_await std::move(asking);
        if (!stillCurrent() || !token || token->isEmpty())
            co_return;
        auto checking = setup_.notifier->apnsUsesSandbox();
        const bool sandbox = co_await std::move(checking);
        if (!stillCurrent())
            co_return;
        session_->service().registerPushToken(*token, sandbox);
    } catch (const std::exception &error) {
        vexal::Log::current().warning(QStringLiteral("[main] push registration failed: ") + describe(error));
    }
}

QCoro::Task<> OstrelApp::_saveCredentials(StoredCredentials credentials) {
    try {
        auto saving = credentials_.save(std::move(credentials));
        co_await std::move(saving);
    } catch (const std::exception &error) {
        writeConsoleLine(QStringLiteral("[main] credential save failed: ") + describe(error));
    }
}

QCoro::Task<> OstrelApp::_clearStoredCredentials() {
    if (!_usesStoredCredentials() || keychainUnavailable_)
        co_return;
    try {
        auto clearing = credentials_.clear();
        co_await std::move(clearing);
    } catch (const std::exception &) {
        // Signing out goes on: the next start may sign in again by itself.
    }
}

// Rejected credentials and the user's sign-out both forget the stored
// account and return to the login screen, the first with its error text.
QCoro::Task<> OstrelApp::_leaveAccount(Ending ending, std::optional<QString> loginError) {
    const std::weak_ptr<int> alive = lifetime_;
    const qint64 generation = ++signInGeneration_;
    pendingCredentials_.reset();
    auto clearing = _clearStoredCredentials();
    co_await std::move(clearing);
    if (alive.expired())
        co_return;
    auto tearing = _teardown(ending);
    co_await std::move(tearing);
    if (alive.expired() || generation != signInGeneration_)
        co_return;
    _setConnecting(false);
    connectedOnce_ = false;
    _setLoginError(std::move(loginError));
    _setConnectionError(std::nullopt);
}

void OstrelApp::signOut() {
    if (sample_) {
        showLogin();
        return;
    }
    _leaveAccount(Ending::signOut, std::nullopt);
}

void OstrelApp::retryConnect() {
    if (!session_) {
        _setConnectionError(std::nullopt);
        return;
    }
    _setConnecting(true);
    _setConnectionError(std::nullopt);
    session_->service().retryConnect();
}

void OstrelApp::toggleDarkMode() {
    darkMode_ = !darkMode_;
    Q_EMIT darkModeChanged();
}

const ChatState *OstrelApp::_currentState() const {
    if (session_)
        return &session_->controller().state();
    if (sample_ && chat_)
        return &sample_->state();
    return nullptr;
}

void OstrelApp::_syncBadge(const ChatState *state) {
    const qint64 total = state ? unreadSum(*state) : 0;
    if (setup_.showUnreadCount)
        setup_.showUnreadCount(total);
    setup_.notifier->setBadge(total);
    UnreadConversations conversations = unreadConversations(state);
    if (conversations != shownConversations_) {
        shownConversations_ = conversations;
        if (setup_.showUnreadConversations)
            setup_.showUnreadConversations(conversations);
    }
    if (total != unreadTotal_) {
        unreadTotal_ = total;
        Q_EMIT unreadTotalChanged();
    }
}

void OstrelApp::_showChat(std::unique_ptr<ChatViewModel> chat) {
    const QString screenBefore = screen();
    // The old model goes only after the views have been told.
    std::unique_ptr<ChatViewModel> previous = std::exchange(chat_, std::move(chat));
    Q_EMIT chatChanged();
    if (screen() != screenBefore)
        Q_EMIT screenChanged();
    if (previous) {
        previous->detach();
        previous.release()->deleteLater();
    }
}

void OstrelApp::_setBooting(bool booting) {
    if (booting == booting_)
        return;
    const QString screenBefore = screen();
    booting_ = booting;
    if (screen() != screenBefore)
        Q_EMIT screenChanged();
}

void OstrelApp::_setConnecting(bool connecting) {
    if (connecting == connecting_)
        return;
    connecting_ = connecting;
    Q_EMIT connectingChanged();
}

void OstrelApp::_setLoginError(std::optional<QString> text) {
    if (text == loginError_)
        return;
    loginError_ = std::move(text);
    Q_EMIT loginErrorChanged();
}

void OstrelApp::_setConnectionError(std::optional<QString> text) {
    if (text == connectionError_)
        return;
    connectionError_ = std::move(text);
    Q_EMIT connectionErrorChanged();
}

void OstrelApp::showSampleShell() {
    sample_ = std::make_unique<SampleChat>(QDateTime::currentMSecsSinceEpoch());
    SampleChat *sample = sample_.get();
    auto chat = std::make_unique<ChatViewModel>(ChatViewModel::Services{
        .dispatch =
            [this, sample](ChatEvent event) {
                sample->apply(event);
                if (chat_)
                    chat_->setState(sample->state());
            },
        .closeChat =
            [this, sample] {
                sample->closeChat();
                if (chat_)
                    chat_->setState(sample->state());
            },
        .sendChatState = [](const QString &, const QString &) {},
        .searchUsers = [sample](QString query) -> QCoro::Task<QList<UserSearchResult>> {
            co_return sample->searchUsers(query);
        },
        .uploadHost = QString(),
    });
    for (const QString &file : sample->localFiles())
        chat->noteLocalFile(file);
    chat->setState(sample->state());
    _setBooting(false);
    _setConnecting(false);
    _setLoginError(std::nullopt);
    _setConnectionError(std::nullopt);
    _showChat(std::move(chat));
    _syncBadge(&sample->state());
}

void OstrelApp::showLogin() {
    if (!sample_)
        sample_ = std::make_unique<SampleChat>(QDateTime::currentMSecsSinceEpoch());
    _setBooting(false);
    _showChat(nullptr);
    _setConnecting(false);
    _setLoginError(std::nullopt);
    _setConnectionError(std::nullopt);
}

void OstrelApp::showChat(std::unique_ptr<ChatViewModel> chat) {
    _setBooting(false);
    _setConnecting(false);
    _setLoginError(std::nullopt);
    _setConnectionError(std::nullopt);
    _showChat(std::move(chat));
}

void OstrelApp::setSamplePeerTyping(const QString &jid, bool typing) {
    if (!sample_)
        return;
    sample_->setPeerTyping(jid, typing);
    if (chat_)
        chat_->setState(sample_->state());
}

void OstrelApp::setSampleConnecting(bool connecting) {
    _setConnecting(connecting);
}

void OstrelApp::setSampleLoginError(const QString &text) {
    _setLoginError(text.isEmpty() ? std::nullopt : std::optional<QString>(text));
}

void OstrelApp::setSampleConnectionError(const QString &text) {
    _setConnectionError(text.isEmpty() ? std::nullopt : std::optional<QString>(text));
}

} // namespace ostrel
