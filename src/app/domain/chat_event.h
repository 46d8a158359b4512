#pragma once

#include "domain/chat_message.h"
#include "domain/connection_status.h"
#include "domain/xmpp_event.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <variant>

namespace ostrel {

// The chat controller's inputs. Each event is a plain value compared field by
// field; ChatEvent holds exactly one of them, so events of different kinds
// never compare equal and the controller dispatches with std::visit. Every
// member has an initialiser, so designated initialisers may leave any out.

// The connection status changed (from the service's state stream).
struct ConnectionChanged {
    ConnectionStatus status = ConnectionStatus::disconnected;
    bool operator==(const ConnectionChanged &) const = default;
};

// An event of the service's events stream.
struct XmppEventReceived {
    XmppEvent event{};
    bool operator==(const XmppEventReceived &) const = default;
};

// The user picked a standard status and/or an X-status.
struct SetOwnPresence {
    std::optional<QString> standardId{};
    // The X-status title.
    std::optional<QString> xStatus{};
    bool birthday = false;
    std::optional<QString> xstatusId{};
    std::optional<QString> xstatusDesc{};
    bool operator==(const SetOwnPresence &) const = default;
};

struct RetryMessage {
    ChatMessage message{};
    bool operator==(const RetryMessage &) const = default;
};

// Deletes the open conversation.
struct DeleteConversation {
    bool operator==(const DeleteConversation &) const = default;
};

struct DeleteMessage {
    ChatMessage message{};
    bool operator==(const DeleteMessage &) const = default;
};

// The corrected text of the message being edited.
struct EditMessage {
    QString text{};
    bool operator==(const EditMessage &) const = default;
};

// Dismisses the reply or edit bar.
struct CancelReply {
    bool operator==(const CancelReply &) const = default;
};

struct StartEdit {
    ChatMessage message{};
    bool operator==(const StartEdit &) const = default;
};

struct ReplyMessage {
    ChatMessage message{};
    bool operator==(const ReplyMessage &) const = default;
};

// An attached file for the open conversation.
struct SendMedia {
    QByteArray bytes{};
    QString fileName{};
    QString mime{};
    QString localPath{};
    bool operator==(const SendMedia &) const = default;
};

// A finished voice recording (local file) for the open conversation.
struct SendVoiceMessage {
    QString path{};
    bool operator==(const SendVoiceMessage &) const = default;
};

struct SendMessage {
    QString text{};
    // Target conversation; none means the open one.
    std::optional<QString> jid{};
    std::optional<QString> replyToLocalId{};
    std::optional<QString> replyToStanzaId{};
    bool operator==(const SendMessage &) const = default;
};

// Starts a conversation with a JID as typed (the service normalises it).
struct CreateChat {
    QString jid{};
    bool operator==(const CreateChat &) const = default;
};

// The open conversation's list reached its oldest loaded message: load the
// next older page.
struct LoadOlderMessages {
    bool operator==(const LoadOlderMessages &) const = default;
};

struct SelectChat {
    QString jid{};
    bool operator==(const SelectChat &) const = default;
};

using ChatEvent = std::variant<ConnectionChanged, XmppEventReceived, SetOwnPresence, RetryMessage,
                               DeleteConversation, DeleteMessage, EditMessage, CancelReply, StartEdit,
                               ReplyMessage, SendMedia, SendVoiceMessage, SendMessage, CreateChat, SelectChat,
                               LoadOlderMessages>;

} // namespace ostrel
