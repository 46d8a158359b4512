#pragma once

#include "domain/chat_message.h"
#include "domain/xmpp_event_stream.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace ostrel {

// What the chat controller needs from the messaging service: its two event
// streams, the account's address and the conversation-level operations. Kept
// apart from the service so the controller can be driven without a network.
class ConversationService {
public:
    virtual ~ConversationService() = default;

    // Conversation-level events.
    virtual XmppEventStream &events() = 0;
    // Connection-level events.
    virtual XmppEventStream &state() = 0;

    virtual QString ownBareJid() const = 0;
    virtual QString normalizeJid(const QString &input) const = 0;
    // The conversation on screen; none when no conversation is open.
    virtual void setActiveConversation(const std::optional<QString> &jid) = 0;

    virtual QCoro::Task<ChatMessage> sendMessage(QString jid, QString text,
                                                 std::optional<QString> attachmentMime = {},
                                                 std::optional<QString> attachmentUrl = {},
                                                 std::optional<QString> replyToStanzaId = {}, bool deliver = true) = 0;
    virtual QCoro::Task<ChatMessage> sendMedia(QString jid, QByteArray bytes, QString fileName, QString localPath,
                                               QString mime, bool deleteLocalAfterUpload = false,
                                               std::optional<QString> replyToStanzaId = {}) = 0;
    virtual QCoro::Task<std::optional<ChatMessage>> sendVoiceMessage(QString jid, QString path) = 0;
    virtual QCoro::Task<> resendMessage(ChatMessage message) = 0;
    virtual QCoro::Task<> editMessage(QString jid, QString text, QString targetId, QString localId) = 0;
    virtual QCoro::Task<> deleteMessage(QString jid, ChatMessage message) = 0;
    virtual QCoro::Task<> deleteConversation(QString jid) = 0;
    virtual void sendChatState(const QString &jid, const QString &state) = 0;
    virtual void markRead(const QString &jid, const QString &id) = 0;
    virtual QCoro::Task<> requestHistory(std::optional<QString> chatJid = {}, std::optional<QString> since = {}) = 0;

    virtual void subscribePresence(const QString &jid) = 0;
    virtual void broadcastStatus(const std::optional<QString> &show, const std::optional<QString> &standardId,
                                 const std::optional<QString> &statusText, bool birthday,
                                 const std::optional<QString> &xstatusDesc,
                                 const std::optional<QString> &xstatusId) = 0;
};

} // namespace ostrel
