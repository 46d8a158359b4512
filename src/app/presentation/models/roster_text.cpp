/*
 * Produces the names, times and second lines of the conversation list, and narrows the list for a
 * search. The functions keep no state and work only from their arguments. Titles and search both
 * go through displayLabel, so a query matches the name the user sees as well as the address behind
 * it.
 */
#include "presentation/models/roster_text.h"

#include "data/local/chat_address.h"
#include "domain/status_catalogue.h"

#include <QDateTime>

#include <algorithm>

namespace ostrel {

namespace {

// Shared by displayNameFor and rosterTitle, so the chat with oneself has the same name wherever
// either is used.
const QString savedMessages = QStringLiteral("Saved messages");

// The standard status an online peer shows: its stored id, else what its
// show value and status text name; none while offline.
std::optional<StandardStatus> onlineStatusOf(const ChatSession &session) {
    if (!session.isOnline)
        return std::nullopt;
    if (auto byId = standardStatusById(session.standardId))
        return byId;
    return resolveStandardStatus(session.show, session.statusText);
}

QString withAuthor(const ChatSession &session, const QString &text) {
    return session.lastMessageFromMe ? QStringLiteral("You: ") + text : text;
}

} // namespace

QString displayNameFor(const ChatState &state, const std::optional<QString> &jid) {
    if (!jid)
        return QString();
    // Tested before the sessions, because the own address can have a session too and would
    // otherwise get its ordinary label.
    if (state.ownJid && *state.ownJid == *jid)
        return savedMessages;
    const auto found = std::find_if(state.sessions.cbegin(), state.sessions.cend(),
                                    [&](const ChatSession &session) { return session.remoteJid == *jid; });
    if (found != state.sessions.cend())
        return displayLabel(found->displayName, found->remoteJid);
    return localpart(*jid);
}

QString initialOf(const QString &text) {
    return text.isEmpty() ? QStringLiteral("?") : text.left(1).toUpper();
}

QString ownName(const ChatState &state) {
    if (state.ownJid && !state.ownJid->isEmpty())
        return localpart(*state.ownJid);
    return QStringLiteral("Ostrel");
}

QString rosterTime(qint64 millisecondsSinceEpoch) {
    return QDateTime::fromMSecsSinceEpoch(millisecondsSinceEpoch).toLocalTime().toString(QStringLiteral("HH:mm"));
}

QString rosterTitle(const ChatSession &session, bool isSelf) {
    return isSelf ? savedMessages : displayLabel(session.displayName, session.remoteJid);
}

// The first match decides. The chat with oneself is handled first and so never shows typing or
// presence. Typing comes before the last message: a peer who is composing shows "typing" even when
// there is a message to preview, and the preview returns once chatState changes.
QString rosterSubtitle(const ChatSession &session, bool isSelf) {
    const QString last = session.lastMessage.value_or(QString());
    if (isSelf)
        return last.isEmpty() ? QStringLiteral("Write a note…") : withAuthor(session, last);
    if (session.chatState == QStringLiteral("composing"))
        return QStringLiteral("typing");
    // A null and an empty last message are treated alike; both fall through to the presence.
    if (!last.isEmpty())
        return withAuthor(session, last);
    if (session.isOnline) {
        const auto status = onlineStatusOf(session);
        return status ? status->title : QStringLiteral("В сети");
    }
    return QStringLiteral("offline");
}

QList<ChatSession> filterSessions(const QList<ChatSession> &sessions, const QString &query) {
    // Both sides are lower-cased, so " BOB " becomes "bob" and finds a session labelled "Bob".
    const QString wanted = query.trimmed().toLower();
    if (wanted.isEmpty())
        return sessions;
    QList<ChatSession> matching;
    for (const ChatSession &session : sessions) {
        if (displayLabel(session.displayName, session.remoteJid).toLower().contains(wanted)
            || session.remoteJid.toLower().contains(wanted))
            matching.append(session);
    }
    return matching;
}

} // namespace ostrel
