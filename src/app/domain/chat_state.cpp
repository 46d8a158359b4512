/*
 * Derives a new chat state by overlaying a set of optional changes on a full copy of the current
 * one, then applying the clear flags.
 */
#include "domain/chat_state.h"

namespace ostrel {

namespace {

// For plain fields. Only the presence of the optional counts, so an empty list, 0 or false is a
// given value and replaces the old one.
template <typename T> void replaceIfGiven(T &field, const std::optional<T> &given) {
    if (given)
        field = *given;
}

// For optional fields: a given value replaces, an absent one keeps.
template <typename T> void replaceIfGiven(std::optional<T> &field, const std::optional<T> &given) {
    if (given)
        field = given;
}

} // namespace

ChatState ChatState::copyWith(const ChatStateChanges &changes) const {
    ChatState next = *this;
    replaceIfGiven(next.connectionStatus, changes.connectionStatus);
    replaceIfGiven(next.sessions, changes.sessions);
    replaceIfGiven(next.activeChatJid, changes.activeChatJid);
    replaceIfGiven(next.activeMessages, changes.activeMessages);
    replaceIfGiven(next.replyingTo, changes.replyingTo);
    replaceIfGiven(next.editingMessage, changes.editingMessage);
    replaceIfGiven(next.ownPresence, changes.ownPresence);
    replaceIfGiven(next.ownJid, changes.ownJid);
    replaceIfGiven(next.rosterEpoch, changes.rosterEpoch);
    replaceIfGiven(next.messagesEpoch, changes.messagesEpoch);
    replaceIfGiven(next.unreadBannerCount, changes.unreadBannerCount);
    replaceIfGiven(next.hasOlderMessages, changes.hasOlderMessages);
    // Runs after the replacements so that the flag overrides a value from the same call.
    // activeMessages and hasOlderMessages are not touched here and keep what the steps above left
    // in them.
    if (changes.clearActive) {
        next.activeChatJid.reset();
        next.unreadBannerCount = 0;
    }
    if (changes.clearReplyingTo)
        next.replyingTo.reset();
    if (changes.clearEditing)
        next.editingMessage.reset();
    return next;
}

} // namespace ostrel
