#pragma once

#include "domain/xmpp_event_type.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace ostrel {

// One event of the messaging service. Which of the optional fields an event
// carries depends on its type; producers set the four flags explicitly.
// Every member has an initialiser, so designated initialisers may leave any out.
struct XmppEvent {
    XmppEventType type = XmppEventType::message;
    // Bare JID of the conversation partner.
    std::optional<QString> peer{};
    // Message text; the state name for chatState; the recovery code for keyBackupRequired.
    std::optional<QString> body{};
    // For message: the server/archive id; for edited, retracted, delivered,
    // displayed: the id of the message referred to.
    std::optional<QString> stanzaId{};
    // The sender-chosen id; for conversationDeleted the sender's bare JID.
    std::optional<QString> originId{};
    // Local id for a stored incoming message when originId is absent.
    std::optional<QString> messageId{};
    std::optional<QString> replyToStanzaId{};
    std::optional<QString> attachmentUrl{};
    std::optional<QString> attachmentMime{};
    bool isOutgoing = false;
    bool isEdit = false;
    // The archive's time stamp, milliseconds since 1970 UTC.
    std::optional<qint64> timestamp{};
    bool fromArchive = false;
    bool wantsReceipt = false;
    // The namespace the receipt request came in; the receipt answers in it.
    std::optional<QString> receiptNamespace{};

    bool operator==(const XmppEvent &) const = default;
};

} // namespace ostrel
