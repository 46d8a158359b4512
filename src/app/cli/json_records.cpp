/*
 * Turns the domain records into Qt JSON objects, and those into single lines of text. Each
 * converter first builds the members that are always present, then adds the optional ones through
 * put, which skips a value that is not set. stateToJson is the outermost form: it nests session,
 * message and presence objects, so a change to one of those converters also changes the state
 * line. Nothing is kept between calls.
 */
#include "cli/json_records.h"

#include "domain/chat_message.h"
#include "domain/chat_session.h"
#include "data/network/presence_prefs.h"
#include "domain/chat_state.h"
#include "domain/connection_status.h"
#include "domain/xmpp_event.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <optional>

namespace ostrel::cli {

namespace {

// Leaves the object untouched when the value is not set. A set but empty string is still written,
// as "", so a reader can tell "empty" from "absent".
void put(QJsonObject &object, const QString &name, const std::optional<QString> &value) {
    if (value)
        object.insert(name, *value);
}

// The same rule for whole numbers: a set 0 is written as 0, and only an unset value drops the
// member.
void put(QJsonObject &object, const QString &name, const std::optional<qint64> &value) {
    if (value)
        object.insert(name, *value);
}

// "XmppEventType.message" → "message".
QString valueName(const QString &qualified) { return qualified.section(u'.', -1); }

} // namespace

QJsonObject eventToJson(const XmppEvent &event, const QString &stream) {
    // toString gives a qualified name and valueName keeps the part after the last dot; a name
    // without a dot would pass through whole.
    QJsonObject object{{QStringLiteral("kind"), QStringLiteral("event")},
                       {QStringLiteral("stream"), stream},
                       {QStringLiteral("type"), valueName(toString(event.type))}};
    put(object, QStringLiteral("peer"), event.peer);
    // Only the body is held back for this type; the object is still returned, so a reader learns
    // that a backup is needed.
    if (event.type != XmppEventType::keyBackupRequired)
        put(object, QStringLiteral("body"), event.body);
    put(object, QStringLiteral("stanzaId"), event.stanzaId);
    put(object, QStringLiteral("originId"), event.originId);
    put(object, QStringLiteral("messageId"), event.messageId);
    put(object, QStringLiteral("replyToStanzaId"), event.replyToStanzaId);
    put(object, QStringLiteral("attachmentUrl"), event.attachmentUrl);
    put(object, QStringLiteral("attachmentMime"), event.attachmentMime);
    put(object, QStringLiteral("timestamp"), event.timestamp);
    // Plain flags are written even when false, so a reader may count on these four.
    object.insert(QStringLiteral("isOutgoing"), event.isOutgoing);
    object.insert(QStringLiteral("isEdit"), event.isEdit);
    object.insert(QStringLiteral("fromArchive"), event.fromArchive);
    object.insert(QStringLiteral("wantsReceipt"), event.wantsReceipt);
    return object;
}

// The result carries no "kind" member, unlike event and state objects; inside a state, its place
// in "sessions" tells what it is.
QJsonObject sessionToJson(const ChatSession &session) {
    QJsonObject object{{QStringLiteral("remoteJid"), session.remoteJid},
                       {QStringLiteral("lastActivityAt"), session.lastActivityAt},
                       {QStringLiteral("isOnline"), session.isOnline},
                       {QStringLiteral("xstatusBirthday"), session.xstatusBirthday},
                       {QStringLiteral("unreadCount"), session.unreadCount},
                       {QStringLiteral("isMuted"), session.isMuted},
                       {QStringLiteral("isPinned"), session.isPinned},
                       {QStringLiteral("lastMessageFromMe"), session.lastMessageFromMe}};
    put(object, QStringLiteral("displayName"), session.displayName);
    put(object, QStringLiteral("avatarUrl"), session.avatarUrl);
    put(object, QStringLiteral("chatState"), session.chatState);
    put(object, QStringLiteral("mood"), session.mood);
    put(object, QStringLiteral("moodText"), session.moodText);
    put(object, QStringLiteral("standardId"), session.standardId);
    put(object, QStringLiteral("show"), session.show);
    put(object, QStringLiteral("statusText"), session.statusText);
    put(object, QStringLiteral("xstatusId"), session.xstatusId);
    put(object, QStringLiteral("xstatusDesc"), session.xstatusDesc);
    put(object, QStringLiteral("lastMessage"), session.lastMessage);
    return object;
}

QJsonObject messageToJson(const ChatMessage &message) {
    // "timestamp" is always present while "serverTimestamp" appears only when set, so a reader
    // must be ready for its absence.
    QJsonObject object{{QStringLiteral("chatJid"), message.chatJid},
                       {QStringLiteral("localId"), message.localId},
                       {QStringLiteral("fromJid"), message.fromJid},
                       {QStringLiteral("toJid"), message.toJid},
                       {QStringLiteral("body"), message.body},
                       {QStringLiteral("timestamp"), message.timestamp},
                       {QStringLiteral("isRead"), message.isRead},
                       {QStringLiteral("isOutgoing"), message.isOutgoing},
                       {QStringLiteral("deliveryStatus"), message.deliveryStatus},
                       {QStringLiteral("isEdited"), message.isEdited},
                       {QStringLiteral("isRetracted"), message.isRetracted}};
    put(object, QStringLiteral("stanzaId"), message.stanzaId);
    put(object, QStringLiteral("serverTimestamp"), message.serverTimestamp);
    put(object, QStringLiteral("attachmentUrl"), message.attachmentUrl);
    put(object, QStringLiteral("attachmentMime"), message.attachmentMime);
    put(object, QStringLiteral("replyToLocalId"), message.replyToLocalId);
    put(object, QStringLiteral("replyToStanzaId"), message.replyToStanzaId);
    put(object, QStringLiteral("editedAt"), message.editedAt);
    return object;
}

QJsonObject presenceToJson(const StoredPresence &presence) {
    // Only "birthday" is certain: a presence with nothing else set gives an object with that one
    // member.
    QJsonObject object{{QStringLiteral("birthday"), presence.birthday}};
    put(object, QStringLiteral("standardId"), presence.standardId);
    put(object, QStringLiteral("xStatus"), presence.xStatus);
    put(object, QStringLiteral("xstatusId"), presence.xstatusId);
    put(object, QStringLiteral("xstatusDesc"), presence.xstatusDesc);
    return object;
}

QJsonObject stateToJson(const ChatState &state) {
    // Both arrays follow the order of the state's lists, and an empty list gives [] rather than a
    // missing member.
    QJsonArray sessions;
    for (const auto &session : state.sessions)
        sessions.append(sessionToJson(session));
    QJsonArray messages;
    for (const auto &message : state.activeMessages)
        messages.append(messageToJson(message));
    QJsonObject object{{QStringLiteral("kind"), QStringLiteral("state")},
                       {QStringLiteral("connectionStatus"), valueName(toString(state.connectionStatus))},
                       {QStringLiteral("sessions"), sessions},
                       {QStringLiteral("activeMessages"), messages},
                       {QStringLiteral("rosterEpoch"), state.rosterEpoch},
                       {QStringLiteral("messagesEpoch"), state.messagesEpoch},
                       {QStringLiteral("unreadBannerCount"), state.unreadBannerCount}};
    put(object, QStringLiteral("activeChatJid"), state.activeChatJid);
    put(object, QStringLiteral("ownJid"), state.ownJid);
    // The message being answered is nested whole, in the same form as in "activeMessages", not as
    // a reference by id.
    if (state.replyingTo)
        object.insert(QStringLiteral("replyingTo"), messageToJson(*state.replyingTo));
    if (state.editingMessage)
        object.insert(QStringLiteral("editingMessage"), messageToJson(*state.editingMessage));
    if (state.ownPresence)
        object.insert(QStringLiteral("ownPresence"), presenceToJson(*state.ownPresence));
    return object;
}

// Compact form adds no line breaks, and one inside a text is escaped as \n, so the result stays
// one line. QJsonObject sorts its members by key: "body" is printed before "kind" whatever the
// order of insertion.
QByteArray toJsonLine(const QJsonObject &object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }

} // namespace ostrel::cli
