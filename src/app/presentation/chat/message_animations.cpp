/*
 * Works out a conversation's rows and their animations by comparing each update with the one
 * before. The filtered messages go into update, which keeps their ids, texts and copies as the
 * snapshot for the next call. A message that has since disappeared, for instance by being
 * retracted, moves from that snapshot to the exiting copies. rowsWithExiting merges those back
 * into the list until finishExit drops them.
 */
#include "presentation/chat/message_animations.h"

#include <algorithm>

namespace ostrel {

QList<ChatMessage> visibleMessages(const QList<ChatMessage> &activeMessages, const QString &activeChatJid) {
    QList<ChatMessage> visible;
    for (const ChatMessage &message : activeMessages)
        if ((activeChatJid.isEmpty() || message.chatJid == activeChatJid) && !message.isRetracted)
            visible.append(message);
    return visible;
}

ChatMessage exitCopyOf(const ChatMessage &message) {
    // Built field by field: whatever is not assigned here keeps its default, so a new field that
    // an exiting row should still show needs a line too.
    ChatMessage copy;
    copy.localId = message.localId;
    copy.chatJid = message.chatJid;
    copy.fromJid = message.fromJid;
    copy.toJid = message.toJid;
    copy.body = message.body;
    copy.timestamp = message.timestamp;
    copy.isOutgoing = message.isOutgoing;
    copy.isEdited = message.isEdited;
    copy.deliveryStatus = message.deliveryStatus;
    copy.attachmentUrl = message.attachmentUrl;
    copy.attachmentMime = message.attachmentMime;
    copy.replyToLocalId = message.replyToLocalId;
    copy.replyToStanzaId = message.replyToStanzaId;
    return copy;
}

QList<ChatMessage> rowsWithExiting(const QList<ChatMessage> &visible, const QMap<QString, ChatMessage> &exiting) {
    if (exiting.isEmpty())
        return visible;
    // A message that is visible again while its copy is still exiting gets one row, the live one.
    QSet<QString> shown;
    for (const ChatMessage &message : visible)
        shown.insert(message.localId);
    QList<ChatMessage> rows = visible;
    for (const ChatMessage &copy : exiting)
        if (!shown.contains(copy.localId))
            rows.append(copy);
    // Stable, so messages with equal timestamps keep their given order and stay ahead of exiting
    // copies of the same time.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const ChatMessage &a, const ChatMessage &b) { return a.timestamp > b.timestamp; });
    return rows;
}

MessageAnimations::Timers MessageAnimations::update(const QString &chatJid, const QList<ChatMessage> &visible) {
    Timers timers;
    // With a single message there is nothing to arrive after.
    const std::optional<QString> newestId =
        visible.size() >= 2 ? std::optional<QString>(visible.first().localId) : std::nullopt;
    QSet<QString> ids;
    for (const ChatMessage &message : visible)
        ids.insert(message.localId);

    // Only updates of the same chat are compared; otherwise switching chats would make the
    // previous chat's rows collapse into the new one.
    if (m_lastChat == chatJid) {
        QList<QString> removed;
        for (const QString &id : std::as_const(m_ids))
            if (!ids.contains(id))
                removed.append(id);

        std::optional<QString> edited = m_editedId;
        for (const ChatMessage &message : visible) {
            const auto before = m_texts.constFind(message.localId);
            if (before != m_texts.cend() && (before->body != message.body || before->isEdited != message.isEdited))
                edited = message.localId;
        }

        std::optional<QString> arrival = m_arrivalId;
        // Growth alone is not an arrival: going from 3 to 4 messages because an older one was
        // added at the end leaves the first id unchanged.
        if (m_lastCount >= 0 && m_lastCount < visible.size() && newestId && newestId != m_lastNewestId) {
            arrival = newestId;
            timers.clearArrival = newestId;
        }

        if (!removed.isEmpty() || arrival != m_arrivalId || edited != m_editedId) {
            for (const QString &id : removed) {
                // The removed message is no longer in `visible`, so its content has to come from
                // the copies kept by the previous update.
                const auto copy = m_copies.constFind(id);
                if (copy != m_copies.cend())
                    m_exiting.insert(id, *copy);
            }
            m_arrivalId = arrival;
            m_editedId = edited;
            if (m_editedId)
                timers.clearEdited = m_editedId;
        }
        m_lastCount = visible.size();
        m_lastNewestId = newestId;
    } else {
        m_lastChat = chatJid;
        m_lastCount = visible.size();
        m_lastNewestId = newestId;
        m_arrivalId.reset();
        m_editedId.reset();
        m_exiting.clear();
    }

    // Replaced only after the comparison above, which needs the previous snapshot.
    m_ids = ids;
    m_texts.clear();
    m_copies.clear();
    for (const ChatMessage &message : visible) {
        m_texts.insert(message.localId, Remembered{message.body, message.isEdited});
        m_copies.insert(message.localId, exitCopyOf(message));
    }
    return timers;
}

void MessageAnimations::clearArrival(const QString &localId) {
    // A timer started for an earlier row may fire after a newer arrival has taken over; the check
    // lets the newer one play on.
    if (m_arrivalId == localId)
        m_arrivalId.reset();
}

void MessageAnimations::clearEdited(const QString &localId) {
    if (m_editedId == localId)
        m_editedId.reset();
}

void MessageAnimations::finishExit(const QString &localId) {
    m_exiting.remove(localId);
}

} // namespace ostrel
