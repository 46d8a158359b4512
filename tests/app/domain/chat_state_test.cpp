/*
 * Checks how ChatState is copied with changes and compared. The copy test runs a table in which
 * each row pairs the changes handed to copyWith() with a function that makes the same edit by
 * hand, and the two results must be equal. That check relies on ChatState's equality, which the
 * last test covers by altering one detail at a time. populatedState() is the common starting point
 * and builds a new, identical value on each call.
 */
#include "domain/chat_state.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace ostrel {
namespace {

ChatMessage message(const QString &localId, const QString &body) {
    ChatMessage m;
    m.chatJid = QStringLiteral("bob@example.org");
    m.localId = localId;
    m.fromJid = QStringLiteral("bob@example.org");
    m.toJid = QStringLiteral("alice@example.org");
    m.body = body;
    // A fixed time rather than the current one, so that separately built states compare equal.
    m.timestamp = 1'714'557'600'000;
    return m;
}

ChatSession session(const QString &jid, qint64 lastActivityAt) {
    ChatSession s;
    s.remoteJid = jid;
    s.lastActivityAt = lastActivityAt;
    return s;
}

// Every field away from its initial value, so a copy that drops or resets a
// field it should keep shows up.
ChatState populatedState() {
    ChatState state;
    state.connectionStatus = ConnectionStatus::connected;
    state.sessions = {session(QStringLiteral("alice@example.org"), 1), session(QStringLiteral("bob@example.org"), 2)};
    state.activeChatJid = QStringLiteral("bob@example.org");
    state.activeMessages = {message(QStringLiteral("m1"), QStringLiteral("hi")), message(QStringLiteral("m2"), QStringLiteral("there"))};
    state.replyingTo = message(QStringLiteral("m1"), QStringLiteral("hi"));
    state.editingMessage = message(QStringLiteral("m3"), QStringLiteral("mine"));
    StoredPresence presence;
    presence.standardId = QStringLiteral("away");
    presence.xStatus = QStringLiteral("Coffee");
    state.ownPresence = presence;
    state.ownJid = QStringLiteral("alice@example.org");
    // The two epochs and the banner count have different values, so mixing them up in a copy would
    // show. The count is also non-zero so that a reset to 0 is visible.
    state.rosterEpoch = 7;
    state.messagesEpoch = 11;
    state.unreadBannerCount = 3;
    return state;
}

// One table row: name labels failures, changes goes to copyWith(), and expect states the result
// independently of it.
struct CopyCase {
    std::string name;
    ChatStateChanges changes;
    // Applied to the original to get the expected copy.
    std::function<void(ChatState &)> expect;
};

TEST(ChatStateCopyWith, FollowsTheCopyRules) {
    // Its id occurs nowhere in populatedState(), so a target that was not replaced cannot pass for
    // this one.
    const ChatMessage other = message(QStringLiteral("m9"), QStringLiteral("other"));
    const QList<ChatSession> oneSession = {session(QStringLiteral("carol@example.org"), 5)};
    StoredPresence birthday;
    birthday.birthday = true;
    // Some rows capture the locals above by reference, which holds because the functions run
    // inside this test. Designated initializers must follow the declaration order of the fields in
    // ChatStateChanges.
    const std::vector<CopyCase> cases = {
        {"nothing given keeps every field", {}, [](ChatState &) {}},
        {"connection status", {.connectionStatus = ConnectionStatus::connecting},
         [](ChatState &s) { s.connectionStatus = ConnectionStatus::connecting; }},
        {"sessions", {.sessions = oneSession}, [&](ChatState &s) { s.sessions = oneSession; }},
        {"an empty list given is a value, not absence", {.sessions = QList<ChatSession>{}, .activeMessages = QList<ChatMessage>{}},
         [](ChatState &s) {
             // Both lists hold two elements beforehand. If copyWith() treated an empty list as
             // nothing given, the copy would still have them.
             s.sessions.clear();
             s.activeMessages.clear();
         }},
        {"active conversation", {.activeChatJid = QStringLiteral("carol@example.org")},
         [](ChatState &s) { s.activeChatJid = QStringLiteral("carol@example.org"); }},
        {"reply and edit targets", {.replyingTo = other, .editingMessage = other},
         [&](ChatState &s) {
             s.replyingTo = other;
             s.editingMessage = other;
         }},
        {"own presence and JID", {.ownPresence = birthday, .ownJid = QStringLiteral("me@example.org")},
         [&](ChatState &s) {
             // The given presence replaces the old one whole: "away" and "Coffee" must not be
             // merged into it.
             s.ownPresence = birthday;
             s.ownJid = QStringLiteral("me@example.org");
         }},
        {"epochs and banner", {.rosterEpoch = 8, .messagesEpoch = 12, .unreadBannerCount = 0},
         [](ChatState &s) {
             s.rosterEpoch = 8;
             s.messagesEpoch = 12;
             // Zero is a given value too, so the count goes from 3 to 0 without any clear flag.
             s.unreadBannerCount = 0;
         }},
        {"older messages flag", {.hasOlderMessages = true}, [](ChatState &s) { s.hasOlderMessages = true; }},
        {"clearActive drops the conversation and the banner, even when given",
         {.activeChatJid = QStringLiteral("carol@example.org"), .unreadBannerCount = 5, .clearActive = true},
         [](ChatState &s) {
             // The row also passes a new JID and a count of 5; the flag overrides both, leaving no
             // active conversation and a count of 0.
             s.activeChatJid.reset();
             s.unreadBannerCount = 0;
         }},
        {"clearActive leaves messages, reply and edit alone", {.clearActive = true},
         [](ChatState &s) {
             // Messages m1 and m2, the reply and the edit target stay, so a caller closing a
             // conversation has to clear them itself, as the last row does.
             s.activeChatJid.reset();
             s.unreadBannerCount = 0;
         }},
        {"clearReplyingTo wins over a given reply target", {.replyingTo = other, .clearReplyingTo = true},
         [](ChatState &s) { s.replyingTo.reset(); }},
        {"clearEditing wins over a given edit target and keeps the reply", {.editingMessage = other, .clearEditing = true},
         [](ChatState &s) { s.editingMessage.reset(); }},
        {"closing a conversation as the controller does",
         {.activeMessages = QList<ChatMessage>{}, .clearActive = true, .clearReplyingTo = true, .clearEditing = true},
         [](ChatState &s) {
             s.activeChatJid.reset();
             s.activeMessages.clear();
             // No count is given in this row; the reset to 0 comes from clearActive alone.
             s.unreadBannerCount = 0;
             s.replyingTo.reset();
             s.editingMessage.reset();
         }},
    };

    const ChatState original = populatedState();
    for (const auto &c : cases) {
        // EXPECT failures do not stop the loop, so the trace is what tells which row a failure
        // belongs to.
        SCOPED_TRACE(c.name);
        ChatState expected = original;
        c.expect(expected);
        const ChatState copy = original.copyWith(c.changes);
        EXPECT_EQ(copy, expected);
        EXPECT_EQ(original, populatedState()) << "copyWith must leave the original alone";
    }
}

TEST(ChatStateCopyWith, ClearFlagsOnAnInitialStateGiveTheInitialState) {
    // With nothing to clear, the flags must not leave a trace such as an empty value where there
    // was none.
    const ChatState copy = ChatState{}.copyWith({.clearActive = true, .clearReplyingTo = true, .clearEditing = true});
    EXPECT_EQ(copy, ChatState{});
}

TEST(ChatStateEquality, ComparesEveryFieldByValue) {
    EXPECT_EQ(populatedState(), populatedState());

    // The edits index into both lists and dereference ownPresence, so populatedState() must keep
    // two sessions, two messages and a presence. Swapping the sessions only counts as a change
    // because the two differ.
    const std::vector<std::pair<std::string, std::function<void(ChatState &)>>> differences = {
        {"rosterEpoch", [](ChatState &s) { ++s.rosterEpoch; }},
        {"messagesEpoch", [](ChatState &s) { ++s.messagesEpoch; }},
        {"hasOlderMessages", [](ChatState &s) { s.hasOlderMessages = !s.hasOlderMessages; }},
        {"a field of a stored message", [](ChatState &s) { s.activeMessages[1].deliveryStatus = ChatMessage::kDelivered; }},
        {"a field of a conversation", [](ChatState &s) { s.sessions[0].unreadCount = 1; }},
        {"the order of the conversations", [](ChatState &s) { std::swap(s.sessions[0], s.sessions[1]); }},
        {"an absent versus an empty JID", [](ChatState &s) { s.ownJid = QString(); }},
        {"the own presence", [](ChatState &s) { s.ownPresence->xstatusDesc = QStringLiteral("desc"); }},
    };
    for (const auto &[name, change] : differences) {
        SCOPED_TRACE(name);
        // Starts afresh for each entry; with accumulated edits, an earlier difference would hide a
        // field that the comparison ignores.
        ChatState changed = populatedState();
        change(changed);
        EXPECT_NE(changed, populatedState());
    }
}

} // namespace
} // namespace ostrel
