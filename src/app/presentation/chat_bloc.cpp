/*
 * Turns UI events and messaging-service events into calls on the store, the service and the
 * notifier, and publishes the outcome as ChatState through stream_. dispatch() hands each event to
 * _handle, which picks the matching _on overload and logs what it throws. Stored data comes back
 * through two watches: one delivers the conversation list to _emitSessions, the other updates
 * activeMessages for the open conversation. Handlers are coroutines that can interleave where they
 * wait, so those that use members after a wait check lifetime_ first, and a selection also checks
 * selectionGeneration_.
 */
#include "presentation/chat_bloc.h"

#include "data/local/chat_address.h"
#include "data/local/chat_database.h"
#include "presentation/notification_text.h"
#include "data/network/notifier.h"
#include "domain/status_catalogue.h"
#include "domain/conversation_service.h"
#include "presentation/window_focus.h"
#include "vexal/error_description.h"
#include "vexal/log/log.h"

#include <QDateTime>

#include <algorithm>
#include <array>
#include <exception>
#include <iterator>
#include <utility>
#include <variant>

namespace ostrel {

namespace {

const QString kOnlineShow = QStringLiteral("online");

// The name of an event for log lines; in the order of the ChatEvent variant.
QString eventName(const ChatEvent &event) {
    // Indexed by the variant's position, so index 1 logs "XmppEventReceived". The static_assert
    // compares only the counts: a new or moved ChatEvent alternative must take the same place
    // here, or log lines carry the wrong name.
    static const std::array<const char *, 16> names = {
        "ConnectionChanged", "XmppEventReceived", "SetOwnPresence",   "RetryMessage", "DeleteConversation",
        "DeleteMessage",     "EditMessage",       "CancelReply",      "StartEdit",    "ReplyMessage",
        "SendMedia",         "SendVoiceMessage",  "SendMessage",      "CreateChat",   "SelectChat",
        "LoadOlderMessages",
    };
    static_assert(std::variant_size_v<ChatEvent> == names.size());
    return QString::fromLatin1(names[event.index()]);
}

void logFailure(const QString &what, const std::exception_ptr &error) {
    vexal::Log::current().warning(QStringLiteral("[chat] %1 failed: %2").arg(what, vexal::describeError(error)));
}

// The show value a standard status publishes; none for plain "online".
std::optional<QString> showFor(const std::optional<QString> &standardId) {
    // An id that is missing or not in the catalogue falls back to "online" and so yields none, the
    // same as the online status itself; an entry whose show is "away" yields "away".
    const auto entry = standardStatusById(standardId);
    const QString show = entry ? entry->show : kOnlineShow;
    if (show == kOnlineShow)
        return std::nullopt;
    return show;
}

// The lower bound of a history query: ISO 8601 in UTC with milliseconds.
QString isoUtc(qint64 millisecondsSinceEpoch) {
    // For example, 1500 gives "1970-01-01T00:00:01.500Z"; without the milliseconds the bound would
    // slip back to the start of the second.
    return QDateTime::fromMSecsSinceEpoch(millisecondsSinceEpoch, Qt::UTC).toString(Qt::ISODateWithMs);
}

bool isEmpty(const StoredPresence &presence) {
    return !presence.standardId && !presence.xStatus && !presence.xstatusId && !presence.birthday;
}

const ChatSession *findSession(const QList<ChatSession> &sessions, const QString &jid) {
    // The result points into `sessions` itself, so it must be used before that list changes;
    // callers passing state().sessions read it before their next wait or emit.
    const auto found = std::find_if(sessions.cbegin(), sessions.cend(),
                                    [&jid](const ChatSession &session) { return session.remoteJid == jid; });
    return found == sessions.cend() ? nullptr : &*found;
}

std::optional<QString> nonEmpty(const std::optional<QString> &text) {
    if (text && !text->isEmpty())
        return text;
    return std::nullopt;
}

} // namespace

ChatBloc::ChatBloc(WindowFocus *windowFocus, ChatDatabase &database, ConversationService &service,
                   PresenceStore &presenceStore, Notifier &notifier)
    : windowFocus_(windowFocus), database_(database), service_(service), presenceStore_(presenceStore),
      notifier_(notifier) {
    _subscribe();
}

ChatBloc::~ChatBloc() {
    // This is the only owner of the token, so the reset expires the weak_ptrs held by waiting
    // coroutines all at once. They then return on resumption without reaching the members
    // destroyed here.
    lifetime_.reset();
    eventsSubscription_.cancel();
    stateSubscription_.cancel();
    messagesWatch_.cancel();
    sessionsWatch_.cancel();
}

void ChatBloc::_subscribe() {
    sessionsWatch_ = database_.watchSessions([this](const QList<ChatSession> &sessions) {
        try {
            _onSessionsDelivered(sessions);
        } catch (...) {
            logFailure(QStringLiteral("conversation list update"), std::current_exception());
        }
    });
    _detach(_hydrate(), QStringLiteral("loading conversations"));
    _emitOwnJidIfMissing();
    // The message watch starts with the first selection.
    eventsSubscription_ = service_.events().listen([this](const XmppEvent &event) { dispatch(XmppEventReceived{event}); });
    stateSubscription_ = service_.state().listen([this](const XmppEvent &event) { _onServiceState(event); });
}

void ChatBloc::dispatch(ChatEvent event) {
    // Runs until its first wait here; the rest continues on the event loop.
    _handle(std::move(event));
}

QCoro::Task<> ChatBloc::close() {
    eventsSubscription_.cancel();
    stateSubscription_.cancel();
    messagesWatch_.cancel();
    sessionsWatch_.cancel();
    // With the subscriptions cancelled first, their deliveries cannot emit into a closed stream.
    // Work already waiting is not stopped by this, which is why _hydrate and _emitSessions test
    // isClosed() themselves.
    stream_.close();
    co_return;
}

QCoro::Task<> ChatBloc::_handle(ChatEvent event) {
    const QString name = eventName(event);
    try {
        // The payload is moved out of `event`, which lives in this coroutine's frame. After the
        // wait only `name` is used, also a local of the frame, so logging works even when the
        // controller is already gone.
        auto handling = std::visit([this](auto &payload) { return _on(std::move(payload)); }, event);
        co_await std::move(handling);
    } catch (...) {
        logFailure(name, std::current_exception());
    }
}

QCoro::Task<> ChatBloc::_detach(QCoro::Task<> task, QString what) {
    try {
        co_await std::move(task);
    } catch (...) {
        logFailure(what, std::current_exception());
    }
}

// Events.

QCoro::Task<> ChatBloc::_on(ConnectionChanged event) {
    stream_.emit(state().copyWith({.connectionStatus = event.status}));
    co_return;
}

QCoro::Task<> ChatBloc::_on(XmppEventReceived received) {
    switch (received.event.type) {
    case XmppEventType::presence: {
        auto refreshing = _refreshSessions();
        co_await std::move(refreshing);
        break;
    }
    case XmppEventType::subscriptionGranted: {
        auto restoring = _restoreOwnPresence();
        co_await std::move(restoring);
        break;
    }
    case XmppEventType::message: {
        auto notifying = _notifyIfNeeded(std::move(received.event));
        co_await std::move(notifying);
        break;
    }
    default:
        break;
    }
}

QCoro::Task<> ChatBloc::_on(SetOwnPresence event) {
    ownPresence_.standardId = event.standardId;
    ownPresence_.xStatus = event.xStatus;
    ownPresence_.birthday = event.birthday;
    ownPresence_.xstatusId = event.xstatusId;
    ownPresence_.xstatusDesc = event.xstatusDesc;
    // One snapshot serves the store and the published state. The save is detached, so the
    // broadcast does not wait for it, and a failed save is logged while the status still goes out;
    // the next connect then restores whatever the store last held.
    const StoredPresence snapshot = ownPresence_.snapshot();
    _detach(presenceStore_.save(snapshot), QStringLiteral("saving own presence"));
    service_.broadcastStatus(showFor(event.standardId), event.standardId, event.xStatus, event.birthday,
                             event.xstatusDesc, event.xstatusId);
    stream_.emit(state().copyWith({.ownPresence = snapshot}));
    co_return;
}

QCoro::Task<> ChatBloc::_on(RetryMessage event) {
    // Only a failed message of ours can be sent again.
    if (!event.message.isOutgoing || event.message.deliveryStatus != ChatMessage::kFailed)
        co_return;
    auto resending = service_.resendMessage(std::move(event.message));
    co_await std::move(resending);
}

QCoro::Task<> ChatBloc::_on(DeleteConversation) {
    // The token is taken before the first wait, while the controller surely exists; a member may
    // be used after a wait only once the token is found not to have expired.
    const std::weak_ptr<int> alive = lifetime_;
    const auto active = state().activeChatJid;
    if (!active)
        co_return;
    auto deleting = service_.deleteConversation(*active);
    co_await std::move(deleting);
    // A conversation opened meanwhile stays open.
    if (alive.expired() || state().activeChatJid != active)
        co_return;
    // Nothing may keep following the deleted conversation: its message watch
    // would refill the screen and the service would keep treating it as read.
    messagesWatch_.cancel();
    service_.setActiveConversation(std::nullopt);
    _detach(database_.setLastActiveChat(std::nullopt), QStringLiteral("forgetting the last conversation"));
    stream_.emit(state().copyWith({.activeMessages = QList<ChatMessage>{},
                                   .hasOlderMessages = false,
                                   .clearActive = true,
                                   .clearReplyingTo = true,
                                   .clearEditing = true}));
}

QCoro::Task<> ChatBloc::_on(DeleteMessage event) {
    const std::weak_ptr<int> alive = lifetime_;
    const auto active = state().activeChatJid;
    if (!active)
        co_return;
    auto deleting = service_.deleteMessage(*active, std::move(event.message));
    co_await std::move(deleting);
    if (!alive.expired())
        _clearReplyAndEdit();
}

QCoro::Task<> ChatBloc::_on(EditMessage event) {
    const std::weak_ptr<int> alive = lifetime_;
    const auto active = state().activeChatJid;
    const auto editing = state().editingMessage;
    if (!active || !editing || event.text.trimmed().isEmpty())
        co_return;
    // The peer knows the message by its server id once there is one.
    const QString target = nonEmpty(editing->stanzaId).value_or(editing->localId);
    // With stanza id "s1" and local id "l1" the target is "s1"; with no stanza id, or an empty
    // one, it is "l1". If sending throws, the line that ends editing is skipped, so the edit stays
    // open for another try.
    auto sending = service_.editMessage(*active, std::move(event.text), target, editing->localId);
    co_await std::move(sending);
    if (!alive.expired())
        stream_.emit(state().copyWith({.clearEditing = true}));
}

QCoro::Task<> ChatBloc::_on(CancelReply) {
    _clearReplyAndEdit();
    co_return;
}

QCoro::Task<> ChatBloc::_on(StartEdit event) {
    stream_.emit(state().copyWith({.editingMessage = std::move(event.message)}));
    co_return;
}

QCoro::Task<> ChatBloc::_on(ReplyMessage event) {
    stream_.emit(state().copyWith({.replyingTo = std::move(event.message)}));
    co_return;
}

QCoro::Task<> ChatBloc::_on(SendMedia event) {
    const std::weak_ptr<int> alive = lifetime_;
    const auto active = state().activeChatJid;
    if (!active || event.bytes.isEmpty())
        co_return;
    // Copied before the wait, since the reply may be cancelled or replaced meanwhile. A quoted
    // message without a stanza id gives none, and the media then goes out without a reply
    // reference.
    const std::optional<QString> replyTo = state().replyingTo ? state().replyingTo->stanzaId : std::nullopt;
    auto sending = service_.sendMedia(*active, std::move(event.bytes), std::move(event.fileName),
                                      std::move(event.localPath), std::move(event.mime), false, replyTo);
    co_await std::move(sending);
    if (!alive.expired())
        _clearReplyAndEdit();
}

QCoro::Task<> ChatBloc::_on(SendVoiceMessage event) {
    const std::weak_ptr<int> alive = lifetime_;
    const auto active = state().activeChatJid;
    if (!active)
        co_return;
    // Caught here and not left to _handle, because the exception would otherwise skip the clearing
    // below. SendMedia does let it pass, so there a failure keeps the reply and edit.
    try {
        auto sending = service_.sendVoiceMessage(*active, std::move(event.path));
        co_await std::move(sending);
    } catch (...) {
        // The recording stays a failed message in the store; the composer moves on.
        logFailure(QStringLiteral("voice message"), std::current_exception());
    }
    if (!alive.expired())
        _clearReplyAndEdit();
}

QCoro::Task<> ChatBloc::_on(SendMessage event) {
    const std::weak_ptr<int> alive = lifetime_;
    // An address in the event wins over the open conversation, which lets a notification reply
    // reach a conversation that is not on screen. The reply id likewise comes with the event, not
    // from replyingTo as for media.
    const std::optional<QString> target = event.jid ? event.jid : state().activeChatJid;
    if (!target || target->isEmpty() || event.text.trimmed().isEmpty())
        co_return;
    auto sending = service_.sendMessage(*target, event.text, std::nullopt, std::nullopt, event.replyToStanzaId);
    co_await std::move(sending);
    if (alive.expired())
        co_return;
    // A reply typed into a notification for another conversation leaves the
    // composer's reply and edit bars alone.
    if (event.jid && event.jid != state().activeChatJid)
        co_return;
    _clearReplyAndEdit();
}

QCoro::Task<> ChatBloc::_on(CreateChat event) {
    const std::weak_ptr<int> alive = lifetime_;
    const QString jid = service_.normalizeJid(event.jid);
    if (jid.isEmpty())
        co_return;
    auto finding = database_.getSession(jid);
    const std::optional<ChatSession> existing = co_await std::move(finding);
    if (alive.expired())
        co_return;
    // Storing replaces the whole record, so a conversation that already exists
    // keeps everything it knows and only moves to the top.
    ChatSession session = existing.value_or(ChatSession{});
    if (!existing) {
        session.remoteJid = jid;
        session.displayName = localpart(jid);
    }
    // A stored time ahead of the local clock is kept: with 2000 stored and the clock at 1500 it
    // stays 2000, so the conversation's activity never moves backwards here.
    session.lastActivityAt = std::max(session.lastActivityAt, QDateTime::currentMSecsSinceEpoch());
    // The record must be in the store before the selection: _onSessionsDelivered closes an open
    // conversation that a non-empty list lacks, so a delivery in between would shut the new one.
    auto storing = database_.upsertSession(std::move(session));
    co_await std::move(storing);
    if (alive.expired())
        co_return;
    service_.subscribePresence(jid);
    auto selecting = _selectChat(jid);
    co_await std::move(selecting);
}

QCoro::Task<> ChatBloc::_on(SelectChat event) {
    auto selecting = _selectChat(std::move(event.jid));
    co_await std::move(selecting);
}

QCoro::Task<> ChatBloc::_on(LoadOlderMessages) {
    // One page at a time: asking again before it arrived adds nothing.
    if (!state().activeChatJid || !state().hasOlderMessages || loadingOlder_)
        co_return;
    // Raised before grow() so that even a delivery made during that call would find it set and
    // clear it; raised afterwards, it could stay set and block further pages. The watch callback
    // also updates hasOlderMessages, which ends the paging.
    loadingOlder_ = true;
    messagesWatch_.grow(ChatDatabase::kMessagePageLimit);
    co_return;
}

// Conversations.

QCoro::Task<> ChatBloc::_selectChat(QString jid) {
    const std::weak_ptr<int> alive = lifetime_;
    // Say selecting A takes number 1, and selecting B takes 2 while A still waits for the store. A
    // resumes, finds 2 instead of 1 and returns, so a slow read cannot put A back over B.
    const qint64 generation = ++selectionGeneration_;
    // The watch callback applies changes to whatever list activeMessages holds, so the former
    // conversation's watch has to stop before another conversation's messages take that place.
    messagesWatch_.cancel();
    const ChatSession *listed = findSession(state().sessions, jid);
    // Read before setSessionRead clears the count below, so the banner can still show how many
    // messages were unread; a conversation not in the list counts as 0.
    const qint64 banner = listed ? listed->unreadCount : 0;

    auto loading = database_.getMessages(jid);
    QList<ChatMessage> messages = co_await std::move(loading);
    if (alive.expired() || selectionGeneration_ != generation)
        co_return;
    // A full page may have older messages behind it; the watch's first
    // delivery tells for sure.
    const bool mayHaveOlder = messages.size() >= ChatDatabase::kMessagePageLimit;
    // Published as one state, so the views never see the new address with the old messages, or a
    // reply or edit carried over from the former conversation.
    stream_.emit(state().copyWith({.activeChatJid = jid,
                                   .activeMessages = std::move(messages),
                                   .unreadBannerCount = banner,
                                   .hasOlderMessages = mayHaveOlder,
                                   .clearReplyingTo = true,
                                   .clearEditing = true}));
    service_.setActiveConversation(jid);
    _detach(database_.setLastActiveChat(jid), QStringLiteral("remembering the last conversation"));
    _watchMessages(jid);
    _detach(database_.setSessionRead(jid), QStringLiteral("clearing the unread count"));

    // The newest stored time becomes the lower bound of the history request, so messages older
    // than it are not asked for again; a conversation with nothing stored asks without a bound. A
    // selection overtaken during this read neither requests history nor sends a read marker.
    auto reading = database_.latestTimestamp(jid);
    const std::optional<qint64> latest = co_await std::move(reading);
    if (alive.expired() || selectionGeneration_ != generation)
        co_return;
    if (latest)
        _detach(service_.requestHistory(jid, isoUtc(*latest)), QStringLiteral("history request"));
    else
        _detach(service_.requestHistory(jid), QStringLiteral("history request"));
    _detach(_markRead(jid), QStringLiteral("marking read"));
}

QCoro::Task<> ChatBloc::_markRead(QString jid) {
    // Only the controller's life is checked after the wait, not the selection: marking goes on for
    // `jid` even when another conversation has been selected since.
    const std::weak_ptr<int> alive = lifetime_;
    auto loading = database_.getMessages(jid);
    const QList<ChatMessage> messages = co_await std::move(loading);
    if (alive.expired())
        co_return;
    // One displayed marker for the newest unread incoming message covers the
    // ones before it.
    for (const ChatMessage &message : messages) {
        if (message.isOutgoing || message.isRead)
            continue;
        // The local id comes first here, the reverse of EditMessage. With neither id no marker is
        // sent, yet the stored messages are still marked read after the loop.
        const auto id = message.localId.isEmpty() ? nonEmpty(message.stanzaId) : std::optional(message.localId);
        if (id)
            service_.markRead(jid, *id);
        break;
    }
    auto marking = database_.markIncomingRead(jid);
    co_await std::move(marking);
}

void ChatBloc::_closeChat() {
    // Outdates a selection still waiting for the store, which would otherwise open its
    // conversation after this close.
    ++selectionGeneration_;
    if (const auto active = state().activeChatJid) {
        // A failure to tell the peer is only logged, so that the local close below still runs.
        try {
            service_.sendChatState(*active, QStringLiteral("gone"));
        } catch (...) {
            logFailure(QStringLiteral("closing chat state"), std::current_exception());
        }
    }
    messagesWatch_.cancel();
    stream_.emit(state().copyWith({.activeMessages = QList<ChatMessage>{},
                                   .hasOlderMessages = false,
                                   .clearActive = true,
                                   .clearReplyingTo = true,
                                   .clearEditing = true}));
    service_.setActiveConversation(std::nullopt);
    _detach(database_.setLastActiveChat(std::nullopt), QStringLiteral("forgetting the last conversation"));
}

void ChatBloc::_watchMessages(const QString &jid) {
    // The new watch starts at a single page, so a request for older messages made on the former
    // watch must not block asking on this one.
    loadingOlder_ = false;
    messagesWatch_ = database_.watchMessages(jid, ChatDatabase::kMessagePageLimit,
                                             [this](const MessageWindowChange &change) {
                                                 loadingOlder_ = false;
                                                 QList<ChatMessage> messages = state().activeMessages;
                                                 change.applyTo(messages);
                                                 stream_.emit(state().copyWith(
                                                     {.activeMessages = std::move(messages),
                                                      .messagesEpoch = state().messagesEpoch + 1,
                                                      .hasOlderMessages = change.hasOlder}));
                                             });
}

QCoro::Task<> ChatBloc::_refreshSessions() {
    const std::weak_ptr<int> alive = lifetime_;
    auto loading = database_.getAllSessions();
    const QList<ChatSession> sessions = co_await std::move(loading);
    if (!alive.expired())
        _emitSessions(sessions);
}

void ChatBloc::_onSessionsDelivered(const QList<ChatSession> &sessions) {
    _emitSessions(sessions);
    // The open conversation was deleted some other way. An empty list is
    // taken as a store still filling up, not as every conversation gone.
    const auto active = state().activeChatJid;
    if (active && !sessions.isEmpty() && !findSession(sessions, *active))
        _closeChat();
}

void ChatBloc::_emitSessions(const QList<ChatSession> &sessions) {
    // Coroutines such as _refreshSessions can resume after close(), when the stream is already
    // closed.
    if (stream_.isClosed())
        return;
    const QString own = service_.ownBareJid();
    QList<ChatSession> ordered;
    ordered.reserve(sessions.size());
    // Two passes put the own conversation first and keep the given order of the others: with own
    // address B, the list A, B, C becomes B, A, C. rosterEpoch grows even when the list is the
    // same.
    std::copy_if(sessions.cbegin(), sessions.cend(), std::back_inserter(ordered),
                 [&own](const ChatSession &session) { return session.remoteJid == own; });
    std::copy_if(sessions.cbegin(), sessions.cend(), std::back_inserter(ordered),
                 [&own](const ChatSession &session) { return session.remoteJid != own; });
    stream_.emit(state().copyWith({.sessions = std::move(ordered), .rosterEpoch = state().rosterEpoch + 1}));
}

void ChatBloc::_emitOwnJidIfMissing() {
    if (!state().ownJid)
        stream_.emit(state().copyWith({.ownJid = service_.ownBareJid()}));
}

void ChatBloc::_clearReplyAndEdit() {
    stream_.emit(state().copyWith({.clearReplyingTo = true, .clearEditing = true}));
}

QCoro::Task<> ChatBloc::_hydrate() {
    const std::weak_ptr<int> alive = lifetime_;
    if (stream_.isClosed())
        co_return;
    auto loading = database_.getAllSessions();
    const QList<ChatSession> sessions = co_await std::move(loading);
    // Both are checked after each wait, because close() may have run while the object still
    // exists, and then nothing more is to be published or opened.
    if (alive.expired() || stream_.isClosed())
        co_return;
    _emitSessions(sessions);
    _emitOwnJidIfMissing();

    auto reading = database_.lastActiveChat();
    const std::optional<QString> last = co_await std::move(reading);
    if (alive.expired() || stream_.isClosed())
        co_return;
    // The last conversation is reopened only if none was opened while the store was being read and
    // the list still contains it; one missing from the list could be closed again by
    // _onSessionsDelivered.
    if (!last || last->isEmpty() || state().activeChatJid || !findSession(sessions, *last))
        co_return;
    auto selecting = _selectChat(*last);
    co_await std::move(selecting);
}

// Presence.

void ChatBloc::_onServiceState(const XmppEvent &event) {
    switch (event.type) {
    case XmppEventType::connected:
        // A server forgets a client's presence when its session ends, so the saved status is
        // published again on each connect.
        _detach(_restoreOwnPresence(), QStringLiteral("restoring own presence"));
        dispatch(ConnectionChanged{ConnectionStatus::connected});
        break;
    case XmppEventType::disconnected:
    case XmppEventType::authFailed:
        dispatch(ConnectionChanged{ConnectionStatus::disconnected});
        break;
    case XmppEventType::reconnecting:
        dispatch(ConnectionChanged{ConnectionStatus::connecting});
        break;
    default:
        // The recovery code is the root's to show.
        break;
    }
}

QCoro::Task<> ChatBloc::_restoreOwnPresence() {
    const std::weak_ptr<int> alive = lifetime_;
    auto loading = presenceStore_.load();
    const StoredPresence stored = co_await std::move(loading);
    if (alive.expired())
        co_return;
    if (isEmpty(stored)) {
        // The service has sent its plain initial presence already.
        ownPresence_.loadFrom(StoredPresence{});
        stream_.emit(state().copyWith({.ownPresence = ownPresence_.snapshot()}));
        co_return;
    }
    // The restored status is loaded and published before the broadcast, so the views show it even
    // if the broadcast throws.
    ownPresence_.loadFrom(stored);
    stream_.emit(state().copyWith({.ownPresence = ownPresence_.snapshot()}));
    service_.broadcastStatus(showFor(stored.standardId), stored.standardId, stored.xStatus, stored.birthday,
                             stored.xstatusDesc, stored.xstatusId);
}

// Notifications.

QCoro::Task<> ChatBloc::_notifyIfNeeded(XmppEvent event) {
    const std::weak_ptr<int> alive = lifetime_;
    // Archive replays would raise alerts for old messages, and an edit would raise a second one
    // for a message already announced.
    if (event.isOutgoing || event.fromArchive || event.isEdit || !event.peer || event.peer->isEmpty())
        co_return;
    const QString peer = *event.peer;
    const bool isOpen = state().activeChatJid == peer;
    auto asking = isWindowFocused(windowFocus_);
    const bool isFocused = co_await std::move(asking);
    // Both must hold to stay silent: the open conversation still notifies while the window lacks
    // focus, and another conversation notifies even when the window has it.
    if (alive.expired() || (isOpen && isFocused))
        co_return;

    const ChatSession *listed = findSession(state().sessions, peer);
    const QString title = listed ? displayLabel(listed->displayName, peer) : localpart(peer);
    const QString body = previewBody(event.body, event.attachmentMime);
    // The first id present is taken: origin id, then stanza id, then the peer's address. In the
    // last case two messages from the same peer share one id.
    const QString id = nonEmpty(event.originId).value_or(nonEmpty(event.stanzaId).value_or(peer));
    auto showing = notifier_.showLocal(body, peer, id, title);
    co_await std::move(showing);
}

} // namespace ostrel
