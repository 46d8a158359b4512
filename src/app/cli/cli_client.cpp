/*
 * Carries out one command for one account, from opening the local store to closing the connection.
 * run() opens the session, subscribes to its three streams, starts it and awaits the command's
 * coroutine, then tears everything down whether or not that command succeeded. The stream
 * callbacks never touch the command directly: they set connected_, abort_ and lastActivity_, and
 * _waitFor polls these between steps. A command therefore dispatches an event to the controller,
 * then waits until the controller's state or the database shows the effect. Every command waits
 * for the first connection before doing anything else.
 */
#include "cli/cli_client.h"

#include "account_session.h"
#include "cli/json_output.h"
#include "cli/json_records.h"
#include "data/local/chat_database.h"
#include "data/local/in_memory_secure_store.h"
#include "data/local/keychain_secure_store.h"
#include "data/network/presence_prefs.h"
#include "domain/status_catalogue.h"
#include "domain/chat_event.h"
#include "domain/chat_state.h"
#include "presentation/chat_bloc.h"
#include "vexal/async/completion.h"
#include "vexal/client/vexal.h"
#include "vexal/stanza/attributes.h"

#include <QDir>
#include <QJsonObject>
#include <QSet>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <any>
#include <stdexcept>

namespace ostrel::cli {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Thrown out of a wait when the run is cut short; carries the exit code.
struct RunAborted {
    ExitCode code;
};

// How long the store and the server may stay busy after connecting before
// chats and history print what they have.
constexpr auto kSettleQuiet = 1500ms;
constexpr auto kSettleLimit = 15s;
// How long a step of the controller (select, delete, presence) may take.
constexpr auto kStepLimit = 15s;
// Conditions are only sampled, so a change is noticed up to about 50 ms late, and one that comes
// and goes between two samples is missed. Wait for states that last.
constexpr auto kPollInterval = 50ms;

// Suspends the calling coroutine without blocking the thread, so the event loop goes on delivering
// the events the waits look for. The timer's callback completes its own copy of the completion,
// which works because copies share one state.
QCoro::Task<> pause(std::chrono::milliseconds duration) {
    vexal::Completion<bool> elapsed;
    QTimer::singleShot(duration, [elapsed]() mutable { elapsed.complete(true); });
    co_await elapsed;
}

// Removes a handler from the library client's event bus when leaving scope.
class ClientHandler {
public:
    explicit ClientHandler(std::function<void()> unsubscribe) : unsubscribe_(std::move(unsubscribe)) {}
    ~ClientHandler() {
        if (unsubscribe_)
            unsubscribe_();
    }
    // A copy would run the same unsubscribe function a second time.
    ClientHandler(const ClientHandler &) = delete;
    ClientHandler &operator=(const ClientHandler &) = delete;

private:
    std::function<void()> unsubscribe_;
};

} // namespace

// The output is kept by reference and must outlive the client.
CliClient::CliClient(CliOptions options, QString password, JsonOutput &output)
    : options_(std::move(options)), password_(std::move(password)), output_(output) {}

// Defined here because the header only forward-declares AccountSession, and destroying the
// unique_ptr needs the complete type.
CliClient::~CliClient() = default;

void CliClient::_report(const QString &message) {
    QTextStream(stderr) << "ostrel-cli: " << message << Qt::endl;
}

// Only records the reason; the command ends when _waitFor next sees abort_ and throws. The first
// reason wins: if authFailed has stored exit code 3, a disconnected event that follows before any
// connection asks for 4 and returns at the check, without a second message.
void CliClient::_abort(ExitCode code, const QString &message) {
    if (abort_)
        return;
    abort_ = code;
    if (!message.isEmpty())
        _report(message);
}

// Sets the flag and returns at once, so teardown still goes through run(). A command notices it at
// its next _waitFor, and one that has already passed its last wait finishes with its own result.
void CliClient::requestStop() {
    if (options_.command == Command::listen)
        _abort(ExitCode::ok, {});
    else
        _abort(ExitCode::interrupted, QStringLiteral("interrupted"));
}

// Restarts the quiet period that _waitForQuiet measures.
void CliClient::_noteActivity() { lastActivity_ = Clock::now(); }

// Each state event counts as activity, including the types the switch ignores.
void CliClient::_onServiceState(const XmppEvent &event) {
    _noteActivity();
    switch (event.type) {
    case XmppEventType::connected:
        // Never reset, so it means that a connection has come up at least once, not that one is up
        // now.
        connected_ = true;
        break;
    case XmppEventType::authFailed:
        _abort(ExitCode::authenticationFailed,
               QStringLiteral("the server refused the password of %1").arg(options_.jid));
        break;
    case XmppEventType::disconnected:
        // Later losses are the service's to repair; only a first connection that never came up ends the run.
        if (!connected_)
            _abort(ExitCode::unreachable, QStringLiteral("couldn't reach the server %1").arg(options_.host));
        break;
    case XmppEventType::keyBackupRequired:
        // The window shows this once in a dialog; here the terminal is the only place.
        if (event.body && !event.body->isEmpty())
            _report(QStringLiteral("a new OpenPGP key was made for %1. Its recovery code, shown only now: %2")
                        .arg(options_.jid, *event.body));
        break;
    default:
        break;
    }
}

// Failures before the session exists return directly. From the subscriptions on, a failed start
// and a failed command both run through the teardown at the end.
QCoro::Task<ExitCode> CliClient::run() {
    if (!QDir().mkpath(options_.dataDir)) {
        _report(QStringLiteral("cannot create the data directory %1").arg(options_.dataDir));
        co_return ExitCode::failure;
    }
    // Kept in a member as well as handed to the session, because _status reads the saved presence
    // back through the same store.
    if (options_.memorySecrets)
        secureStore_ = std::make_shared<InMemorySecureStore>();
    else
        secureStore_ = std::make_shared<KeychainSecureStore>();

    AccountCredentials credentials{.jid = options_.jid, .password = password_, .host = options_.host,
                                   .recoveryCode = std::nullopt};
    AccountPlatform platform{.secureStore = secureStore_};
    try {
        auto opening = AccountSession::open(options_.dataDir, credentials, platform);
        session_ = co_await std::move(opening);
    } catch (const std::exception &error) {
        _report(QStringLiteral("cannot open the account's store: ") + QString::fromUtf8(error.what()));
        co_return ExitCode::failure;
    }

    const bool listening = options_.command == Command::listen;
    // All three subscriptions are made before start(), so that the first events of the connection
    // are not lost. The line is written before the event is handled, so listen also prints the
    // event that ends the run.
    stateSubscription_ = session_->service().state().listen([this, listening](const XmppEvent &event) {
        if (listening)
            output_.writeLine(eventToJson(event, QStringLiteral("state")));
        _onServiceState(event);
    });
    eventsSubscription_ = session_->service().events().listen([this, listening](const XmppEvent &event) {
        _noteActivity();
        if (listening)
            output_.writeLine(eventToJson(event, QStringLiteral("events")));
    });
    controllerSubscription_ = session_->controller().stream().listen([this, listening](const ChatState &state) {
        _noteActivity();
        if (listening)
            output_.writeLine(stateToJson(state));
    });
    // Gives the reader a starting point: the controller's state before the connection begins.
    if (listening)
        output_.writeLine(stateToJson(session_->controller().state()));

    // Stays at failure when start() throws. The flag takes that result out of the handler, where
    // co_await is not allowed, to the shared teardown.
    ExitCode code = ExitCode::failure;
    bool started = false;
    try {
        session_->start();
        started = true;
    } catch (const std::exception &error) {
        _report(QStringLiteral("cannot connect: ") + QString::fromUtf8(error.what()));
    }
    if (started) {
        auto running = _runCommand();
        code = co_await std::move(running);
    }

    // Cancelled before closing, so that events of the shutdown are neither printed nor taken for a
    // failed connection: after a failed start connected_ is still false, and a disconnected event
    // would report an unreachable server.
    stateSubscription_.cancel();
    eventsSubscription_.cancel();
    controllerSubscription_.cancel();
    // The session must stay alive until closing has finished, hence the reset only after the
    // await.
    auto closing = session_->close();
    co_await std::move(closing);
    session_.reset();
    co_return code;
}

// Not a coroutine: it only picks the command and starts it.
QCoro::Task<ExitCode> CliClient::_startCommand() {
    switch (options_.command) {
    case Command::send:
        return _send();
    case Command::listen:
        return _listen();
    case Command::chats:
        return _chats();
    case Command::history:
        return _history();
    case Command::status:
        return _status();
    case Command::deleteChat:
        return _deleteChat();
    }
    // Reached only with a value outside the enum. _runCommand calls this inside its try block and
    // turns the exception into a failure.
    throw std::logic_error("unknown command");
}

// Turns each way a command can end into an exit code. RunAborted brings its own code and prints
// nothing here, since _abort has already reported the reason; other standard exceptions are
// printed and become failure.
QCoro::Task<ExitCode> CliClient::_runCommand() {
    try {
        auto command = _startCommand();
        co_return co_await std::move(command);
    } catch (const RunAborted &aborted) {
        co_return aborted.code;
    } catch (const std::exception &error) {
        _report(QString::fromUtf8(error.what()));
    }
    co_return ExitCode::failure;
}

// The order of the checks matters. An abort beats a condition that already holds, and the
// condition is tested before the deadline, so even a limit of zero tests it once. With a limit of
// 100 ms it is tested at about 0, 50 and 100 ms before the result is false. The condition lives in
// the coroutine, but whatever it captures by reference must last until the caller's await is over.
QCoro::Task<bool> CliClient::_waitFor(std::function<bool()> condition, std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    while (true) {
        if (abort_)
            throw RunAborted{*abort_};
        if (condition())
            co_return true;
        if (Clock::now() >= deadline)
            co_return false;
        auto waiting = pause(kPollInterval);
        co_await std::move(waiting);
    }
}

// Reaching the limit is not an error: the result is dropped and the caller goes on with what it
// has, though an abort still throws. With 1500 ms of quiet and a limit of 15 s, a last event 2 s
// into the wait ends it at about 3.5 s, while an event every second stretches it to 15 s. Quiet
// time from before the call counts too.
QCoro::Task<> CliClient::_waitForQuiet(std::chrono::milliseconds quiet, std::chrono::milliseconds limit) {
    auto waiting = _waitFor([this, quiet] { return Clock::now() - lastActivity_ >= quiet; }, limit);
    co_await std::move(waiting);
}

// Returns true or throws, never false, so callers need not look at the result.
QCoro::Task<bool> CliClient::_waitForConnection() {
    auto waiting = _waitFor([this] { return connected_; }, options_.connectTimeout);
    if (co_await std::move(waiting))
        co_return true;
    _abort(ExitCode::unreachable, QStringLiteral("no connection to %1 within %2 s")
                                      .arg(options_.host)
                                      .arg(options_.connectTimeout.count()));
    // Thrown here because no further _waitFor would run to turn abort_ into an exception.
    throw RunAborted{ExitCode::unreachable};
}

// Prints nothing itself: the subscriptions made in run() write the lines, and this coroutine only
// keeps the run going. It normally leaves by the RunAborted that requestStop causes, which carries
// ok.
QCoro::Task<ExitCode> CliClient::_listen() {
    auto connecting = _waitForConnection();
    co_await std::move(connecting);
    // Runs until a signal ends it (or the account turns out unusable).
    auto forever = _waitFor([] { return false; }, std::chrono::hours(24 * 365));
    co_await std::move(forever);
    co_return ExitCode::ok;
}

// The known ids, the window watch and the acknowledgement handler must all be in place before the
// message is dispatched; otherwise the new message could pass for an old one, or its
// acknowledgement could arrive unheard.
QCoro::Task<ExitCode> CliClient::_send() {
    auto connecting = _waitForConnection();
    co_await std::move(connecting);
    auto &service = session_->service();
    auto &database = session_->database();
    const QString peer = service.normalizeJid(options_.peer);

    // The controller does not hand back the message it stores: find it as
    // the one outgoing message with this text that was not there before.
    auto reading = database.getMessages(peer);
    QSet<QString> known;
    for (const ChatMessage &message : co_await std::move(reading))
        known.insert(message.localId);
    // Declared before the watch and so destroyed after it, which keeps the reference in the
    // callback valid. The set of acknowledged ids stands before its handler for the same reason.
    QList<ChatMessage> current;
    // The sent message is among the newest: one page of them is enough.
    MessageWindowWatch watch = database.watchMessages(peer, ChatDatabase::kMessagePageLimit,
                                                      [&current](const MessageWindowChange &change) { change.applyTo(current); });
    QSet<QString> acknowledged;
    ClientHandler acks(service.client()->addEventHandler(QStringLiteral("ackedStanza"), [&acknowledged](const std::any &data) {
        // The pointer form of any_cast gives null for another type instead of throwing, so
        // unexpected data and stanzas without an id are skipped.
        if (const auto *packet = std::any_cast<vexal::PacketPtr>(&data)) {
            if (const auto stanza = std::dynamic_pointer_cast<vexal::Attributes>(*packet); stanza && stanza->id)
                acknowledged.insert(*stanza->id);
        }
    }));

    session_->controller().dispatch(SendMessage{.text = options_.text, .jid = options_.peer});

    std::optional<ChatMessage> sent;
    // Looks the message up afresh on each poll, because its delivery status changes while waiting.
    // If "ok" was sent yesterday and is sent again now, the old row's id is in known and only the
    // new row matches.
    const auto findSent = [&]() -> bool {
        const auto found = std::find_if(current.cbegin(), current.cend(), [&](const ChatMessage &message) {
            return message.isOutgoing && !known.contains(message.localId) && message.body == options_.text;
        });
        if (found == current.cend())
            return false;
        // A copy, since current changes with each update of the window.
        sent = *found;
        return true;
    };
    // The server's acknowledgement through stream management, or any later
    // stage (the peer's receipt, the archive's copy), counts as sent.
    const auto settled = [&]() -> bool {
        if (!findSent())
            return false;
        // Relies on the stanza going out with the message's localId as its id. A failed message
        // also ends the wait, as its status is no longer pending; it is told apart below.
        return sent->deliveryStatus != ChatMessage::kPending || acknowledged.contains(sent->localId);
    };
    auto waiting = _waitFor(settled, options_.sendTimeout);
    const bool done = co_await std::move(waiting);
    // An empty sent means the message never appeared in the window, and then the report names the
    // peer instead.
    if (!done) {
        _report(QStringLiteral("%1 was not confirmed within %2 s; it stays queued and goes out at the next connection")
                    .arg(sent ? QStringLiteral("the message") : QStringLiteral("the message to ") + peer)
                    .arg(options_.sendTimeout.count()));
        co_return ExitCode::deliveryTimedOut;
    }
    if (sent->deliveryStatus == ChatMessage::kFailed) {
        _report(QStringLiteral("the message to %1 could not be sent (see the log above)").arg(peer));
        co_return ExitCode::deliveryFailed;
    }
    // When the acknowledgement alone ended the wait, the printed record still has the pending
    // status.
    output_.writeLine(messageToJson(*sent));
    co_return ExitCode::ok;
}

// Having no conversations is a success that prints nothing.
QCoro::Task<ExitCode> CliClient::_chats() {
    auto connecting = _waitForConnection();
    co_await std::move(connecting);
    auto settling = _waitForQuiet(kSettleQuiet, kSettleLimit);
    co_await std::move(settling);
    for (const ChatSession &session : session_->controller().state().sessions)
        output_.writeLine(sessionToJson(session));
    co_return ExitCode::ok;
}

QCoro::Task<ExitCode> CliClient::_history() {
    auto connecting = _waitForConnection();
    co_await std::move(connecting);
    auto &controller = session_->controller();
    const QString peer = session_->service().normalizeJid(options_.peer);
    // The sync after connecting may bring the conversation in.
    auto settling = _waitForQuiet(kSettleQuiet, kSettleLimit);
    co_await std::move(settling);
    const auto &sessions = controller.state().sessions;
    // Checked before selecting, so that an address without a conversation is never opened.
    if (std::none_of(sessions.cbegin(), sessions.cend(), [&](const ChatSession &s) { return s.remoteJid == peer; })) {
        _report(QStringLiteral("no conversation with %1").arg(peer));
        co_return ExitCode::failure;
    }
    controller.dispatch(SelectChat{.jid = peer});
    auto selecting = _waitFor([&] { return controller.state().activeChatJid == peer; }, kStepLimit);
    if (!co_await std::move(selecting)) {
        _report(QStringLiteral("the conversation with %1 did not open").arg(peer));
        co_return ExitCode::failure;
    }
    auto loading = _waitForQuiet(kSettleQuiet, kSettleLimit);
    co_await std::move(loading);
    // The controller holds a window of the newest messages: widen it page by
    // page until it holds the whole conversation.
    while (controller.state().hasOlderMessages) {
        // Read before dispatching, so that a page that loads at once still shows as a change. Each
        // page has its own kStepLimit, so a long history may take longer than that in total.
        const qint64 epoch = controller.state().messagesEpoch;
        controller.dispatch(LoadOlderMessages{});
        auto growing = _waitFor([&] { return controller.state().messagesEpoch != epoch; }, kStepLimit);
        if (!co_await std::move(growing)) {
            _report(QStringLiteral("older messages with %1 did not load").arg(peer));
            co_return ExitCode::failure;
        }
    }
    // A copy, so that both reverse iterators belong to one list even if the state changes; walking
    // it backwards prints the oldest message first.
    const auto messages = controller.state().activeMessages; // newest first
    for (auto it = messages.crbegin(); it != messages.crend(); ++it)
        output_.writeLine(messageToJson(*it));
    co_return ExitCode::ok;
}

// Goes through three stages: the stored presence is restored, the controller takes the new one,
// and the secure store returns it. The first two fail the command when they time out, the last
// only warns.
QCoro::Task<ExitCode> CliClient::_status() {
    auto connecting = _waitForConnection();
    co_await std::move(connecting);
    auto &controller = session_->controller();
    // After connecting the controller restores the stored presence; picking
    // a new one before that would be overwritten by the restore.
    auto restoring = _waitFor(
        [&] {
            return controller.state().connectionStatus == ConnectionStatus::connected
                && controller.state().ownPresence.has_value();
        },
        kStepLimit);
    if (!co_await std::move(restoring)) {
        _report(QStringLiteral("the stored presence was not restored in time"));
        co_return ExitCode::failure;
    }

    std::optional<QString> title;
    if (const auto asset = xStatusAssetById(options_.xStatusId))
        title = asset->title;
    // Built once and used for the event and for both comparisons below, so the check covers
    // exactly what was requested.
    const StoredPresence wanted{.standardId = options_.standardId, .xStatus = title, .birthday = false,
                                .xstatusId = options_.xStatusId, .xstatusDesc = options_.xStatusDescription};
    controller.dispatch(SetOwnPresence{.standardId = wanted.standardId, .xStatus = wanted.xStatus,
                                       .birthday = wanted.birthday, .xstatusId = wanted.xstatusId,
                                       .xstatusDesc = wanted.xstatusDesc});
    // Holds at the first test if the restored presence already equals the wanted one.
    auto applying = _waitFor([&] { return controller.state().ownPresence == wanted; }, kStepLimit);
    if (!co_await std::move(applying)) {
        _report(QStringLiteral("the controller did not take the new presence"));
        co_return ExitCode::failure;
    }

    // The controller saves without waiting; stay until the choice is stored.
    PresenceStore stored(*secureStore_, [](const QString &) {});
    const auto deadline = Clock::now() + kStepLimit;
    bool saved = false;
    // Written as a loop of its own because load() must be awaited, which a condition of _waitFor
    // cannot do.
    while (!saved && Clock::now() < deadline) {
        auto loading = stored.load();
        saved = co_await std::move(loading) == wanted;
        if (!saved) {
            // A condition that never holds makes this a 100 ms pause that, unlike pause(), still
            // throws when the run is cut short.
            auto waiting = _waitFor([] { return false; }, 100ms);
            co_await std::move(waiting);
        }
    }
    if (!saved)
        _report(QStringLiteral("the presence is published but could not be stored for the next start"));
    output_.writeLine(presenceToJson(wanted));
    co_return ExitCode::ok;
}

QCoro::Task<ExitCode> CliClient::_deleteChat() {
    auto connecting = _waitForConnection();
    co_await std::move(connecting);
    // The history sync of the sign-in must not bring the conversation back
    // after it was deleted: let it finish first.
    auto syncing = _waitForQuiet(kSettleQuiet, kSettleLimit);
    co_await std::move(syncing);
    auto &controller = session_->controller();
    const QString peer = session_->service().normalizeJid(options_.peer);
    // Asks the database rather than the controller's list, the same source that confirms the
    // deletion at the end.
    auto finding = session_->database().getSession(peer);
    if (!co_await std::move(finding)) {
        _report(QStringLiteral("no conversation with %1").arg(peer));
        co_return ExitCode::failure;
    }
    // As in the window: open the conversation, then delete the open one.
    controller.dispatch(SelectChat{.jid = peer});
    // DeleteConversation carries no address and acts on the open chat, so going on before this
    // peer is the active one could delete a different conversation.
    auto selecting = _waitFor([&] { return controller.state().activeChatJid == peer; }, kStepLimit);
    if (!co_await std::move(selecting)) {
        _report(QStringLiteral("the conversation with %1 did not open").arg(peer));
        co_return ExitCode::failure;
    }
    // Opening asks the archive for what is newer; that answer comes first too.
    auto catchingUp = _waitForQuiet(kSettleQuiet, kSettleLimit);
    co_await std::move(catchingUp);
    controller.dispatch(DeleteConversation{});
    // The closed chat shows that the controller has acted; the lookup further down checks that the
    // stored conversation is really gone.
    auto deleting = _waitFor([&] { return !controller.state().activeChatJid.has_value(); }, kStepLimit);
    if (!co_await std::move(deleting)) {
        _report(QStringLiteral("the conversation with %1 was not deleted in time").arg(peer));
        co_return ExitCode::failure;
    }
    // Lets the deletion request reach the transport's queue; the disconnect then writes it out.
    auto settling = _waitForQuiet(500ms, 3s);
    co_await std::move(settling);
    auto checking = session_->database().getSession(peer);
    if (co_await std::move(checking)) {
        _report(QStringLiteral("the conversation with %1 is still stored").arg(peer));
        co_return ExitCode::failure;
    }
    output_.writeLine(QJsonObject{{QStringLiteral("remoteJid"), peer}, {QStringLiteral("deleted"), true}});
    co_return ExitCode::ok;
}

} // namespace ostrel::cli
