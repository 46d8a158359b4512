/*
 * Implements the conversation service interface without a connection, so a controller can be
 * constructed and run with no network. The coroutines contain no co_await: they finish without
 * waiting and return empty results, while the plain sending and presence calls do nothing. No
 * method here puts an event on either stream; the streams exist so that a caller has something to
 * listen to.
 */
#pragma once

#include "domain/conversation_service.h"

namespace ostrel::bench {

// A messaging service that is never connected: the chat controller runs over
// the store alone, and whatever it would send goes nowhere.
class IdleConversationService final : public ConversationService {
public:
    explicit IdleConversationService(QString ownJid) : ownJid_(std::move(ownJid)) {}

    XmppEventStream &events() override { return events_; }
    XmppEventStream &state() override { return state_; }
    QString ownBareJid() const override { return ownJid_; }
    // Trims and lowercases the whole text, a resource part included: " Bob@Localhost/Phone "
    // becomes "bob@localhost/phone".
    QString normalizeJid(const QString &input) const override { return input.trimmed().toLower(); }
    void setActiveConversation(const std::optional<QString> &) override {}
    QCoro::Task<ChatMessage> sendMessage(QString, QString, std::optional<QString>, std::optional<QString>,
                                         std::optional<QString>, bool) override {
        // A default message and not an exception, so a caller that awaits the result carries on
        // with empty fields.
        co_return ChatMessage{};
    }
    QCoro::Task<ChatMessage> sendMedia(QString, QByteArray, QString, QString, QString, bool,
                                       std::optional<QString>) override {
        co_return ChatMessage{};
    }
    // Here the return type can express "no message", so nullopt stands where sendMessage and
    // sendMedia return a default one.
    QCoro::Task<std::optional<ChatMessage>> sendVoiceMessage(QString, QString) override { co_return std::nullopt; }
    QCoro::Task<> resendMessage(ChatMessage) override { co_return; }
    QCoro::Task<> editMessage(QString, QString, QString, QString) override { co_return; }
    QCoro::Task<> deleteMessage(QString, ChatMessage) override { co_return; }
    QCoro::Task<> deleteConversation(QString) override { co_return; }
    void sendChatState(const QString &, const QString &) override {}
    void markRead(const QString &, const QString &) override {}
    QCoro::Task<> requestHistory(std::optional<QString>, std::optional<QString>) override { co_return; }
    void subscribePresence(const QString &) override {}
    void broadcastStatus(const std::optional<QString> &, const std::optional<QString> &,
                         const std::optional<QString> &, bool, const std::optional<QString> &,
                         const std::optional<QString> &) override {}

private:
    QString ownJid_;
    XmppEventStream events_;
    XmppEventStream state_;
};

} // namespace ostrel::bench
