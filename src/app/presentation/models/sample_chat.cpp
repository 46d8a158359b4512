#include "presentation/models/sample_chat.h"

#include <algorithm>

namespace ostrel {

namespace {

ChatSession session(QString jid, std::optional<QString> name, qint64 at, std::optional<QString> last, qint64 unread,
                    bool online, std::optional<QString> standardId = std::nullopt) {
    ChatSession result;
    result.remoteJid = std::move(jid);
    result.displayName = std::move(name);
    result.lastActivityAt = at;
    result.lastMessage = std::move(last);
    result.unreadCount = unread;
    result.isOnline = online;
    result.standardId = std::move(standardId);
    return result;
}

} // namespace

SampleChat::SampleChat(qint64 now) {
    const qint64 minute = 60 * 1000;
    state_.ownJid = QStringLiteral("alice@localhost");
    state_.sessions = {
        session(QStringLiteral("alice@localhost"), std::nullopt, now - 2 * minute, QStringLiteral("Buy film for the trip"),
                0, true),
        session(QStringLiteral("bob@localhost"), QStringLiteral("Bob"), now - 5 * minute,
                QStringLiteral("See you at the station at nine"), 2, true, QStringLiteral("away")),
        session(QStringLiteral("carol@localhost"), QStringLiteral("Carol Peterson"), now - 48 * minute,
                QStringLiteral("The photos are up"), 0, true, QStringLiteral("work")),
        session(QStringLiteral("dmitry@localhost"), QStringLiteral("Дмитрий"), now - 3 * 60 * minute,
                QStringLiteral("Созвонимся завтра?"), 5, false),
        session(QStringLiteral("erin@localhost"), std::nullopt, now - 26 * 60 * minute, std::nullopt, 0, true,
                QStringLiteral("dnd")),
    };
    state_.sessions[0].lastMessageFromMe = true;
    state_.sessions[2].lastMessageFromMe = true;
    state_.ownPresence = StoredPresence{};
    state_.connectionStatus = ConnectionStatus::connected;
}

void SampleChat::apply(const ChatEvent &event) {
    ChatState next = state_;
    if (const auto *select = std::get_if<SelectChat>(&event)) {
        next.activeChatJid = select->jid;
    } else if (const auto *create = std::get_if<CreateChat>(&event)) {
        const bool known = std::any_of(next.sessions.cbegin(), next.sessions.cend(),
                                       [&](const ChatSession &s) { return s.remoteJid == create->jid; });
        if (!known) {
            ChatSession added;
            added.remoteJid = create->jid;
            next.sessions.prepend(added);
            ++next.rosterEpoch;
        }
        next.activeChatJid = create->jid;
    } else if (const auto *presence = std::get_if<SetOwnPresence>(&event)) {
        next.ownPresence = StoredPresence{presence->standardId, presence->xStatus, presence->birthday,
                                          presence->xstatusId, presence->xstatusDesc};
    }
    state_ = next;
}

void SampleChat::closeChat() {
    state_ = state_.copyWith({.clearActive = true});
}

} // namespace ostrel
