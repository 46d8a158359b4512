/*
 * Turns each published ChatState into properties and rows for the views, and the views' actions
 * into ChatEvents. setState swaps in the new state, compares it with the one before, feeds the two
 * list models and signals what differs; the getters work out their answers from the stored state
 * at each read. Actions leave that state alone: events leave through _dispatch, and their effect
 * shows once a later setState brings it. Sending a file also notes its path, which later decides
 * whether the local file may be opened.
 */
#include "presentation/models/chat_view_model.h"

#include "data/local/chat_address.h"
#include "domain/connection_status.h"
#include "domain/status_catalogue.h"
#include "presentation/chat/attachment_open_policy.h"
#include "presentation/freed_memory.h"
#include "presentation/chat/mime_by_name.h"
#include "presentation/models/peer_status_text.h"
#include "presentation/models/roster_text.h"
#include "presentation/status_pictures.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>

#include <utility>

namespace ostrel {

namespace {

// Loaded messages from which closing a conversation returns memory, and how
// long after the close (its pane fades out and is destroyed first).
constexpr qsizetype kLongConversation = 1000;
// Counted from the setState that changes the open chat. The timer has the view model as its
// context object, so the call is dropped if the model is destroyed before the 2000 ms are over.
constexpr int kReturnMemoryAfterMs = 2000;

// The views pass plain strings, so an empty one is their way to say "none"; the event then carries
// no value instead of an empty text.
std::optional<QString> noneIfEmpty(const QString &text) {
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// A missing text becomes an invalid QVariant, so its key stays in the map and a listener can still
// tell "none" from an empty string.
QVariant valueOf(const std::optional<QString> &text) {
    return text ? QVariant(*text) : QVariant();
}

QVariantMap fieldsOf(const SetOwnPresence &event) {
    return {{QStringLiteral("standardId"), valueOf(event.standardId)},
            {QStringLiteral("xStatus"), valueOf(event.xStatus)},
            {QStringLiteral("birthday"), event.birthday},
            {QStringLiteral("xstatusId"), valueOf(event.xstatusId)},
            {QStringLiteral("xstatusDesc"), valueOf(event.xstatusDesc)}};
}

// The kind and fields of the events the views send, for the dispatched signal.
std::pair<QString, QVariantMap> describe(const ChatEvent &event) {
    if (const auto *presence = std::get_if<SetOwnPresence>(&event))
        return {QStringLiteral("SetOwnPresence"), fieldsOf(*presence)};
    if (const auto *select = std::get_if<SelectChat>(&event))
        return {QStringLiteral("SelectChat"), {{QStringLiteral("jid"), select->jid}}};
    if (const auto *create = std::get_if<CreateChat>(&event))
        return {QStringLiteral("CreateChat"), {{QStringLiteral("jid"), create->jid}}};
    if (const auto *send = std::get_if<SendMessage>(&event))
        return {QStringLiteral("SendMessage"),
                {{QStringLiteral("text"), send->text},
                 {QStringLiteral("replyToLocalId"), valueOf(send->replyToLocalId)},
                 {QStringLiteral("replyToStanzaId"), valueOf(send->replyToStanzaId)}}};
    if (const auto *edit = std::get_if<EditMessage>(&event))
        return {QStringLiteral("EditMessage"), {{QStringLiteral("text"), edit->text}}};
    if (std::holds_alternative<CancelReply>(event))
        return {QStringLiteral("CancelReply"), {}};
    if (const auto *reply = std::get_if<ReplyMessage>(&event))
        return {QStringLiteral("ReplyMessage"), {{QStringLiteral("localId"), reply->message.localId}}};
    if (const auto *start = std::get_if<StartEdit>(&event))
        return {QStringLiteral("StartEdit"), {{QStringLiteral("localId"), start->message.localId}}};
    if (const auto *remove = std::get_if<DeleteMessage>(&event))
        return {QStringLiteral("DeleteMessage"), {{QStringLiteral("localId"), remove->message.localId}}};
    if (const auto *retry = std::get_if<RetryMessage>(&event))
        return {QStringLiteral("RetryMessage"), {{QStringLiteral("localId"), retry->message.localId}}};
    if (std::holds_alternative<DeleteConversation>(event))
        return {QStringLiteral("DeleteConversation"), {}};
    // Only the size of the content is reported, so listeners of the signal are not handed the
    // file's bytes.
    if (const auto *media = std::get_if<SendMedia>(&event))
        return {QStringLiteral("SendMedia"),
                {{QStringLiteral("fileName"), media->fileName},
                 {QStringLiteral("mime"), media->mime},
                 {QStringLiteral("localPath"), media->localPath},
                 {QStringLiteral("size"), media->bytes.size()}}};
    if (const auto *voice = std::get_if<SendVoiceMessage>(&event))
        return {QStringLiteral("SendVoiceMessage"), {{QStringLiteral("path"), voice->path}}};
    if (std::holds_alternative<LoadOlderMessages>(event))
        return {QStringLiteral("LoadOlderMessages"), {}};
    // Reached by an event that has no branch above. A new ChatEvent alternative compiles without
    // one and is then reported under this general name with no fields, so add its branch here too.
    return {QStringLiteral("ChatEvent"), {}};
}

} // namespace

// Leaves the other services empty. Each use of a callback tests it first, so chat-state notices
// are dropped and a user search finds nothing.
ChatViewModel::ChatViewModel(Dispatch dispatch, CloseChat closeChat, QObject *parent)
    : ChatViewModel(Services{.dispatch = std::move(dispatch), .closeChat = std::move(closeChat)}, parent) {}

ChatViewModel::ChatViewModel(Services services, QObject *parent)
    : QObject(parent), services_(std::move(services)) {
    // The model asks through this callback, which looks at localFiles_ and the upload host at the
    // moment of the call, so a path noted later counts without setting it again. Capturing this is
    // fine because the model is a member and does not outlive its owner.
    messages_.setAttachmentOpenable([this](const QString &address) { return canOpenAttachment(address); });
}

// The new state is stored before anything else, because activeChatTitle(), activeChatJid() and the
// getters that signal handlers call read state_, not the argument. The old one is kept whole for
// the comparisons below.
void ChatViewModel::setState(const ChatState &state) {
    const ChatState before = std::exchange(state_, state);
    conversations_.setOwnJid(state_.ownJid);
    conversations_.setActiveJid(state_.activeChatJid);
    conversations_.setSessions(state_.sessions);

    messages_.setOwnJid(state_.ownJid);
    // Set on every state, outside the check below, since the name can change while the messages
    // stay the same.
    messages_.setPeerName(activeChatTitle());
    // The rows are handed over only when one of these cheap values differs; the messages
    // themselves are not compared. A change that keeps the count must therefore come with a new
    // messagesEpoch: editing one of 50 messages leaves the size at 50, and without a new epoch the
    // row would keep its old text. The messages go in last, after the chat, window flag and banner
    // count that belong to them.
    if (before.activeChatJid != state_.activeChatJid || before.messagesEpoch != state_.messagesEpoch ||
        before.activeMessages.size() != state_.activeMessages.size() ||
        before.unreadBannerCount != state_.unreadBannerCount || before.hasOlderMessages != state_.hasOlderMessages) {
        messages_.setActiveChatJid(activeChatJid());
        messages_.setWindowed(state_.hasOlderMessages);
        messages_.setUnreadBannerCount(state_.unreadBannerCount);
        messages_.setMessages(state_.activeMessages);
    }
    if (before.hasOlderMessages != state_.hasOlderMessages)
        Q_EMIT messagesWindowChanged();
    // A long conversation left: once its pane and rows are gone, give the
    // memory they held back to the system.
    if (before.activeChatJid != state_.activeChatJid && before.activeMessages.size() > kLongConversation)
        QTimer::singleShot(kReturnMemoryAfterMs, this, [] { returnFreedMemory(); });
    // While replying, a change in the sessions counts as well, because replySender may show the
    // peer's name. Editing needs no such case: editId and editBody come from the edited message
    // alone.
    if (before.replyingTo != state_.replyingTo || before.editingMessage != state_.editingMessage ||
        (state_.replyingTo && before.sessions != state_.sessions))
        Q_EMIT composerTargetChanged();

    if (before.ownJid != state_.ownJid)
        Q_EMIT ownChanged();
    // Title, presence, X-status and typing of the open chat are all looked up from the sessions,
    // so a change in them has to signal too. The lists are compared whole, so a change in another
    // conversation also makes the header read its values again.
    if (before.activeChatJid != state_.activeChatJid || before.sessions != state_.sessions)
        Q_EMIT activeChatChanged();
    if (before.connectionStatus != state_.connectionStatus)
        Q_EMIT connectionStatusChanged();
    if (before.ownPresence != state_.ownPresence)
        Q_EMIT ownPresenceChanged();

    // Totals count every conversation, whatever the search shows.
    qint64 total = 0;
    int withUnread = 0;
    // A negative count is taken as 0, so it cannot lower the sum of the others. Counts of 3, 0, -1
    // and 2 give a total of 5 in 2 conversations.
    for (const ChatSession &session : state_.sessions) {
        total += qMax<qint64>(0, session.unreadCount);
        if (session.unreadCount > 0)
            ++withUnread;
    }
    // Both figures are compared, as one can move without the other: going from 2 and 1 unread to 3
    // and 0 keeps the total at 3 but drops the conversations from 2 to 1. They are stored before
    // the signal because its handlers read them back through the getters.
    if (total != totalUnread_ || withUnread != unreadConversations_) {
        totalUnread_ = total;
        unreadConversations_ = withUnread;
        Q_EMIT unreadChanged();
    }
}

// Replaces every callback with an empty one and keeps only the upload host, which openableUrl
// still needs. The last state stays readable, and actions still emit dispatched although nothing
// receives the event.
void ChatViewModel::detach() {
    services_ = Services{.uploadHost = services_.uploadHost};
}

// The namespace is spelled out because the plain name would find this member, which takes no
// argument.
QString ChatViewModel::ownName() const {
    return ostrel::ownName(state_);
}

QString ChatViewModel::activeChatTitle() const {
    return displayNameFor(state_, state_.activeChatJid);
}

QString ChatViewModel::connectionStatus() const {
    return toString(state_.connectionStatus);
}

// Setting the same text again does nothing, which saves a new filtering and stops a two-way
// binding from going round in circles.
void ChatViewModel::setSearchText(const QString &text) {
    if (text == searchText_)
        return;
    searchText_ = text;
    conversations_.setQuery(text);
    Q_EMIT searchTextChanged();
}

// A missing or unknown id falls back to the first status in the catalogue. The catalogue must not
// be empty, since front() does not check.
QString ChatViewModel::ownStatusTitle() const {
    const auto status = standardStatusById(ownPresence().standardId);
    return status ? status->title : standardStatuses().front().title;
}

QString ChatViewModel::ownStatusPicture() const {
    return standardIconById(ownPresence().standardId);
}

// Any one of picture, birthday or non-empty title is enough, so a title without a picture counts
// as set. A description alone does not.
bool ChatViewModel::ownXStatusSet() const {
    const StoredPresence presence = ownPresence();
    return presence.xstatusId.has_value() || presence.birthday || !presence.xStatus.value_or(QString()).isEmpty();
}

// An id without a known picture gives the same empty string as no id at all.
QString ChatViewModel::ownXStatusPicture() const {
    const auto asset = xStatusAssetById(ownPresence().xstatusId);
    return asset ? xStatusPicture(*asset) : QString();
}

void ChatViewModel::selectChat(const QString &jid) {
    if (!jid.isEmpty())
        _dispatch(SelectChat{.jid = jid});
}

// Closing has its own callback and is not a ChatEvent, so it bypasses _dispatch and has to emit
// the signal itself. The open chat remains in state_ until the next setState.
void ChatViewModel::closeChat() {
    if (services_.closeChat)
        services_.closeChat();
    Q_EMIT dispatched(QStringLiteral("CloseChat"), {});
}

// Spaces around a typed address are cut off, and an address of nothing but spaces is ignored.
void ChatViewModel::createChat(const QString &address) {
    const QString trimmed = address.trimmed();
    if (!trimmed.isEmpty())
        _dispatch(CreateChat{.jid = trimmed});
}

// SetOwnPresence carries the whole presence, not a difference, so the stored X-status is copied
// into it. Leaving those fields out would clear them, which is how resetXStatus works.
void ChatViewModel::setStandardStatus(const QString &standardId) {
    const StoredPresence stored = ownPresence();
    _dispatch(SetOwnPresence{.standardId = noneIfEmpty(standardId),
                             .xStatus = stored.xStatus,
                             .birthday = stored.birthday,
                             .xstatusId = stored.xstatusId,
                             .xstatusDesc = stored.xstatusDesc});
}

// The counterpart of setStandardStatus: here the standard status is carried over and the X-status
// fields are all replaced.
void ChatViewModel::commitXStatus(const QString &assetId, const QString &title, bool birthday,
                                  const QString &description) {
    _dispatch(SetOwnPresence{.standardId = ownPresence().standardId,
                             .xStatus = noneIfEmpty(title),
                             .birthday = birthday,
                             .xstatusId = noneIfEmpty(assetId),
                             .xstatusDesc = noneIfEmpty(description)});
}

void ChatViewModel::resetXStatus() {
    _dispatch(SetOwnPresence{.standardId = ownPresence().standardId});
}

// The description is taken first, because the event is moved into the callback and its content
// cannot be relied on afterwards. The signal is emitted once the callback has returned, and also
// when there is no callback.
void ChatViewModel::_dispatch(ChatEvent event) {
    const auto [kind, fields] = describe(event);
    if (services_.dispatch)
        services_.dispatch(std::move(event));
    Q_EMIT dispatched(kind, fields);
}

// The open conversation.

const ChatSession *ChatViewModel::activeSession() const {
    // Null when no chat is open or when the open chat has no entry among the sessions, so each
    // caller needs an answer for both. The pointer leads into state_.sessions and is good only
    // until the next setState; do not keep it.
    if (!state_.activeChatJid)
        return nullptr;
    for (const ChatSession &session : state_.sessions)
        if (session.remoteJid == *state_.activeChatJid)
            return &session;
    return nullptr;
}

// Both addresses must be present, so two missing ones do not count as a match.
bool ChatViewModel::activeChatIsSelf() const {
    return state_.activeChatJid && state_.ownJid && *state_.activeChatJid == *state_.ownJid;
}

QString ChatViewModel::activeChatInitial() const {
    return initialOf(activeChatTitle());
}

bool ChatViewModel::activeChatOnline() const {
    const ChatSession *session = activeSession();
    return session && session->isOnline;
}

QString ChatViewModel::activeChatStatusText() const {
    const ChatSession *session = activeSession();
    return session ? presenceText(*session) : QStringLiteral("offline");
}

QString ChatViewModel::activeChatStatusPicture() const {
    const ChatSession *session = activeSession();
    return session ? presencePicture(*session) : standardStatusIcon(QStringLiteral("offline"));
}

namespace {
// One gate for all the header's X-status getters, so they agree with each other: a chat with
// oneself or one without a session gives an empty XStatusInline, and with it false flags or empty
// texts.
XStatusInline headerXStatus(const ChatSession *session, bool isSelf) {
    return session && !isSelf ? xStatusInlineOf(*session, true) : XStatusInline{};
}
} // namespace

bool ChatViewModel::activeChatHasXStatus() const {
    return headerXStatus(activeSession(), activeChatIsSelf()).shown;
}

QString ChatViewModel::activeChatXStatusPicture() const {
    return headerXStatus(activeSession(), activeChatIsSelf()).picture;
}

bool ChatViewModel::activeChatBirthday() const {
    return headerXStatus(activeSession(), activeChatIsSelf()).birthday;
}

QString ChatViewModel::activeChatXStatusTitle() const {
    return headerXStatus(activeSession(), activeChatIsSelf()).title;
}

QString ChatViewModel::activeChatXStatusDesc() const {
    return headerXStatus(activeSession(), activeChatIsSelf()).description;
}

QString ChatViewModel::activeChatXStatusHover() const {
    return headerXStatus(activeSession(), activeChatIsSelf()).hoverText;
}

// Only "composing" counts as typing; any other chat state ends it. The chat with oneself never
// shows it.
bool ChatViewModel::peerTyping() const {
    const ChatSession *session = activeSession();
    return session && !activeChatIsSelf() && session->chatState == QStringLiteral("composing");
}

bool ChatViewModel::hasOlderMessages() const {
    return state_.hasOlderMessages;
}

QString ChatViewModel::replyId() const {
    return state_.replyingTo ? state_.replyingTo->localId : QString();
}

QString ChatViewModel::replySender() const {
    if (!state_.replyingTo)
        return {};
    return state_.replyingTo->isOutgoing ? QStringLiteral("you") : activeChatTitle();
}

QString ChatViewModel::replyBody() const {
    return state_.replyingTo ? state_.replyingTo->body : QString();
}

QString ChatViewModel::editId() const {
    return state_.editingMessage ? state_.editingMessage->localId : QString();
}

QString ChatViewModel::editBody() const {
    return state_.editingMessage ? state_.editingMessage->body : QString();
}

// The composer.

void ChatViewModel::sendMessage(const QString &text) {
    // The local id goes along with every reply, the stanza id only if the quoted message has one.
    // The event is complete before _dispatch runs, so the reference into state_ is no longer
    // needed if the callback leads to a new setState. The reply target is not cleared here; that
    // takes a new state.
    const auto &reply = state_.replyingTo;
    _dispatch(SendMessage{.text = text,
                          .replyToLocalId = reply ? std::optional<QString>(reply->localId) : std::nullopt,
                          .replyToStanzaId = reply ? reply->stanzaId : std::nullopt});
}

// Carries the text alone. The message it belongs to was named by the StartEdit event before it.
void ChatViewModel::editMessage(const QString &text) {
    _dispatch(EditMessage{.text = text});
}

void ChatViewModel::cancelReply() {
    _dispatch(CancelReply{});
}

QString ChatViewModel::sendFile(const QString &localPath) {
    // Checked before the file is touched, so nothing is read when there is no chat to send it to.
    if (!state_.activeChatJid)
        return QStringLiteral("Open a conversation first.");
    QFile file(localPath);
    // Both texts go into one arg() call, which fills the places in a single pass. With two chained
    // calls, a file name that contains "%2" would be taken for a place to fill.
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("Could not read %1: %2").arg(QFileInfo(localPath).fileName(), file.errorString());
    // The whole file is held in memory, as the event carries the bytes themselves beside the path.
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        return {};
    const QString fileName = QFileInfo(localPath).fileName();
    // Noted before the dispatch: if the callback publishes a state with the new message at once,
    // the list may ask canOpenAttachment about this path straight away and must find it.
    noteLocalFile(localPath);
    _dispatch(SendMedia{.bytes = bytes,
                        .fileName = fileName,
                        .mime = mimeForFileName(fileName),
                        .localPath = localPath});
    return {};
}

void ChatViewModel::sendVoiceMessage(const QString &path) {
    if (path.isEmpty())
        return;
    // Before the dispatch for the same reason as in sendFile.
    noteLocalFile(path);
    _dispatch(SendVoiceMessage{.path = path});
}

void ChatViewModel::sendChatState(const QString &state) {
    if (state_.activeChatJid)
        sendChatStateTo(*state_.activeChatJid, state);
}

// Takes the address from the caller, since the open chat may already be another one when a
// composer says goodbye to the last. The notice goes straight to its service, not through
// _dispatch, so no dispatched signal follows.
void ChatViewModel::sendChatStateTo(const QString &jid, const QString &state) {
    if (jid.isEmpty() || (state_.ownJid && jid == *state_.ownJid) || !services_.sendChatState)
        return;
    services_.sendChatState(jid, state);
}

// Message rows.

std::optional<ChatMessage> ChatViewModel::messageById(const QString &messageId) const {
    // A negative row means the list has no such message, for instance because it went away while
    // its menu was open. The row actions below then do nothing.
    const int row = messages_.rowOf(messageId);
    return row < 0 ? std::nullopt : messages_.messageAt(row);
}

void ChatViewModel::replyTo(const QString &messageId) {
    if (const auto message = messageById(messageId))
        _dispatch(ReplyMessage{.message = *message});
}

// Only own messages can be edited or deleted. The check is made here, so it holds whatever the
// view offers.
void ChatViewModel::startEdit(const QString &messageId) {
    if (const auto message = messageById(messageId); message && message->isOutgoing)
        _dispatch(StartEdit{.message = *message});
}

void ChatViewModel::deleteMessage(const QString &messageId) {
    if (const auto message = messageById(messageId); message && message->isOutgoing)
        _dispatch(DeleteMessage{.message = *message});
}

void ChatViewModel::retryMessage(const QString &messageId) {
    if (const auto message = messageById(messageId))
        _dispatch(RetryMessage{.message = *message});
}

void ChatViewModel::deleteConversation() {
    if (state_.activeChatJid)
        _dispatch(DeleteConversation{});
}

// Does nothing once the state says that no older messages are left, so a view may call it whenever
// it nears the top.
void ChatViewModel::loadOlderMessages() {
    if (state_.activeChatJid && state_.hasOlderMessages)
        _dispatch(LoadOlderMessages{});
}

// The ends of animations concern the rows alone, so these three calls go to the list model and
// send no event to the controller.
void ChatViewModel::finishArrival(const QString &messageId) {
    messages_.finishArrival(messageId);
}

void ChatViewModel::finishEditFlash(const QString &messageId) {
    messages_.finishEditFlash(messageId);
}

void ChatViewModel::finishExit(const QString &messageId) {
    messages_.finishExit(messageId);
}

// Opening what a message points at.

void ChatViewModel::noteLocalFile(const QString &path) {
    // Paths are kept in absolute form, the form openableUrl looks up, so "a.ogg" and
    // "/home/user/a.ogg" are one entry when the working directory is /home/user. Entries are never
    // removed, so a noted file stays openable as long as the view model lives.
    if (!path.isEmpty())
        localFiles_.insert(QFileInfo(path).absoluteFilePath());
}

std::optional<QUrl> ChatViewModel::openableUrl(const QString &address) const {
    // An address that starts with "http", in upper or lower case, is never looked up as a file.
    // Anything else counts as local only if its absolute path was noted before, so a path that
    // merely arrives in a message does not. The policy function then decides with this flag and
    // the upload host.
    const bool local = !address.startsWith(QStringLiteral("http"), Qt::CaseInsensitive) &&
                       localFiles_.contains(QFileInfo(address).absoluteFilePath());
    return openableAttachmentUrl(address, services_.uploadHost, local);
}

bool ChatViewModel::canOpenAttachment(const QString &address) const {
    return openableUrl(address).has_value();
}

// Asks the same openableUrl as canOpenAttachment, so what a row offers and what a click does
// follow one rule. False can also mean that the system did not open the URL.
bool ChatViewModel::openAttachment(const QString &address) {
    const auto url = openableUrl(address);
    return url && QDesktopServices::openUrl(*url);
}

bool ChatViewModel::openLink(const QString &url) {
    // Strict mode makes a malformed address invalid, where the default mode would try to repair
    // it.
    const QUrl link(url, QUrl::StrictMode);
    const QString scheme = link.scheme().toLower();
    if (!link.isValid() || link.host().isEmpty() || (scheme != QStringLiteral("https") && scheme != QStringLiteral("http")))
        return false;
    return QDesktopServices::openUrl(link);
}

// The query is taken by value because a coroutine's reference parameter could be left dangling
// once the caller goes on; the copy lives in the coroutine itself.
QCoro::Task<QList<UserSearchResult>> ChatViewModel::searchUsers(QString query) {
    if (!services_.searchUsers)
        co_return QList<UserSearchResult>{};
    // The task is held in a local variable, so it stays alive in the coroutine while it is
    // awaited.
    auto searching = services_.searchUsers(std::move(query));
    co_return co_await std::move(searching);
}

} // namespace ostrel
