#pragma once

#include "domain/chat_message.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <optional>

namespace ostrel {

// The messages a conversation's list shows: those of `activeChatJid` (all of
// them when none is active) that are not retracted, in the given order
// (newest first).
QList<ChatMessage> visibleMessages(const QList<ChatMessage> &activeMessages, const QString &activeChatJid);

// What stays of a message while its row animates out: its content, without
// database id and with the read and retracted flags cleared.
ChatMessage exitCopyOf(const ChatMessage &message);

// The rows to draw: the visible messages plus the copies still animating out,
// newest first by timestamp.
QList<ChatMessage> rowsWithExiting(const QList<ChatMessage> &visible, const QMap<QString, ChatMessage> &exiting);

// Remembers one pane's messages between updates and decides which row plays
// the arrival animation, which flashes as edited and which collapse out. The
// pane owns the clocks: after an update it starts the timers it is told to,
// and when they fire calls clearArrival / clearEdited with the same id.
class MessageAnimations {
public:
    // Timers the pane starts after an update: 360 ms to clear the arrival,
    // 420 ms to clear the edit flash.
    struct Timers {
        std::optional<QString> clearArrival;
        std::optional<QString> clearEdited;
    };

    // Takes the pane's visible messages (newest first) of `chatJid`.
    Timers update(const QString &chatJid, const QList<ChatMessage> &visible);

    // Clear the animation only if it still belongs to `localId`.
    void clearArrival(const QString &localId);
    void clearEdited(const QString &localId);
    // A collapsed row is gone for good.
    void finishExit(const QString &localId);

    const std::optional<QString> &arrivalId() const { return m_arrivalId; }
    const std::optional<QString> &editedId() const { return m_editedId; }
    const QMap<QString, ChatMessage> &exiting() const { return m_exiting; }

private:
    struct Remembered {
        QString body;
        bool isEdited = false;
    };

    std::optional<QString> m_arrivalId;
    std::optional<QString> m_editedId;
    // -1 before the first update, so the first messages shown never arrive.
    qsizetype m_lastCount = -1;
    std::optional<QString> m_lastChat;
    std::optional<QString> m_lastNewestId;
    QMap<QString, Remembered> m_texts;
    QSet<QString> m_ids;
    QMap<QString, ChatMessage> m_copies;
    QMap<QString, ChatMessage> m_exiting;
};

} // namespace ostrel
