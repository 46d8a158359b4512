#pragma once

#include "domain/record_id.h"

#include <QString>

#include <optional>

namespace ostrel {

// One message of a conversation.
struct ChatMessage {
    // Values of deliveryStatus; it only moves forward and never leaves Failed
    // except by an explicit retry.
    static constexpr qint64 kPending = 0;
    static constexpr qint64 kDelivered = 1;
    static constexpr qint64 kDisplayed = 2;
    static constexpr qint64 kFailed = 3;

    qint64 id = kUnsavedRecordId;
    // Bare JID of the conversation (the peer).
    QString chatJid;
    // Client-side identifier: a v4 UUID for messages made here, else the id the
    // incoming stanza carried. Looked up across all conversations.
    QString localId;
    // The id the server or archive gave the message; none while unconfirmed.
    std::optional<QString> stanzaId;
    QString fromJid;
    QString toJid;
    // "" once retracted.
    QString body;
    // Milliseconds since the epoch: the server's time when known, else local.
    qint64 timestamp = 0;
    std::optional<qint64> serverTimestamp;
    bool isRead = false;
    bool isOutgoing = false;
    qint64 deliveryStatus = kPending;
    std::optional<QString> attachmentUrl;
    std::optional<QString> attachmentMime;
    std::optional<QString> replyToLocalId;
    std::optional<QString> replyToStanzaId;
    bool isEdited = false;
    bool isRetracted = false;
    std::optional<qint64> editedAt;

    // Hides the message from lists and drops its text.
    void retract() {
        isRetracted = true;
        body.clear();
    }

    // Moves deliveryStatus forward only: false (and no change) when the message
    // has failed, when `value` is not past the current one, or when `value` is
    // Failed or beyond (failure is set directly, never raised to).
    bool raiseDeliveryStatus(qint64 value) {
        if (deliveryStatus == kFailed || value <= deliveryStatus || value >= kFailed)
            return false;
        deliveryStatus = value;
        return true;
    }

    bool operator==(const ChatMessage &) const = default;
};

} // namespace ostrel
