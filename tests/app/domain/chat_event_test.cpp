/*
 * Pins down when two ChatEvent values count as equal: they must be of the same kind and carry the
 * same field values. Each test builds its events on the spot and shares no state with the others,
 * so their order does not matter. Most pairs differ in a single respect, so a failure points at
 * the part of the comparison that broke.
 */
#include "domain/chat_event.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// Two results can differ only through localId, which lets the tests vary a nested message by one
// field.
ChatMessage message(const QString &localId) {
    ChatMessage m;
    m.chatJid = QStringLiteral("bob@example.org");
    m.localId = localId;
    m.body = QStringLiteral("hello");
    return m;
}

TEST(ChatEventEquality, SameKindComparesFieldByField) {
    const ChatEvent toActive = SendMessage{.text = QStringLiteral("hi")};
    const ChatEvent toBob = SendMessage{.text = QStringLiteral("hi"), .jid = QStringLiteral("bob@example.org")};
    EXPECT_NE(toActive, toBob);
    // The right side is built separately, so equality has to come from the contents and not from
    // being the same object.
    EXPECT_EQ(toBob, ChatEvent(SendMessage{.text = QStringLiteral("hi"), .jid = QStringLiteral("bob@example.org")}));
    EXPECT_NE(toBob, ChatEvent(SendMessage{.text = QStringLiteral("hi"),
                                           .jid = QStringLiteral("bob@example.org"),
                                           .replyToStanzaId = QStringLiteral("s1")}));

    EXPECT_EQ(ChatEvent(RetryMessage{message(QStringLiteral("a"))}), ChatEvent(RetryMessage{message(QStringLiteral("a"))}));
    EXPECT_NE(ChatEvent(RetryMessage{message(QStringLiteral("a"))}), ChatEvent(RetryMessage{message(QStringLiteral("b"))}));

    // Same length and same file name; only the last byte differs, so the comparison has to look
    // into the data.
    EXPECT_NE(ChatEvent(SendMedia{.bytes = QByteArray("\x01\x02", 2), .fileName = QStringLiteral("a.png")}),
              ChatEvent(SendMedia{.bytes = QByteArray("\x01\x03", 2), .fileName = QStringLiteral("a.png")}));

    // Leaving birthday out must equal writing false, which fixes its default.
    EXPECT_EQ(ChatEvent(SetOwnPresence{.standardId = QStringLiteral("away")}),
              ChatEvent(SetOwnPresence{.standardId = QStringLiteral("away"), .birthday = false}));
    EXPECT_NE(ChatEvent(SetOwnPresence{.standardId = QStringLiteral("away")}),
              ChatEvent(SetOwnPresence{.standardId = QStringLiteral("away"), .birthday = true}));
}

TEST(ChatEventEquality, EventsOfDifferentKindsNeverCompareEqual) {
    // Same payload, different meaning.
    EXPECT_NE(ChatEvent(StartEdit{message(QStringLiteral("a"))}), ChatEvent(ReplyMessage{message(QStringLiteral("a"))}));
    EXPECT_NE(ChatEvent(StartEdit{message(QStringLiteral("a"))}), ChatEvent(DeleteMessage{message(QStringLiteral("a"))}));
    EXPECT_NE(ChatEvent(SelectChat{QStringLiteral("bob@example.org")}), ChatEvent(CreateChat{QStringLiteral("bob@example.org")}));
    // Events without fields equal only themselves.
    EXPECT_EQ(ChatEvent(CancelReply{}), ChatEvent(CancelReply{}));
    // Neither event has fields, so only the kind can tell them apart.
    EXPECT_NE(ChatEvent(CancelReply{}), ChatEvent(DeleteConversation{}));
}

TEST(ChatEventEquality, WrappedServiceEventsCompareAllTheirFields) {
    const XmppEvent event{.type = XmppEventType::message,
                          .peer = QStringLiteral("bob@example.org"),
                          .body = QStringLiteral("hi"),
                          .originId = QStringLiteral("o1")};
    EXPECT_EQ(ChatEvent(XmppEventReceived{event}), ChatEvent(XmppEventReceived{event}));

    // Each variant starts as a full copy of event and changes one field, so that field alone must
    // cause the inequality.
    XmppEvent fromArchive = event;
    fromArchive.fromArchive = true;
    EXPECT_NE(ChatEvent(XmppEventReceived{event}), ChatEvent(XmppEventReceived{fromArchive}));

    XmppEvent edited = event;
    edited.type = XmppEventType::edited;
    EXPECT_NE(ChatEvent(XmppEventReceived{event}), ChatEvent(XmppEventReceived{edited}));

    XmppEvent withoutTime = event;
    XmppEvent atEpoch = event;
    atEpoch.timestamp = 0;
    // A timestamp of 0 is a given value and must differ from no timestamp. This pair is compared
    // as plain XmppEvent values, without the ChatEvent wrapper.
    EXPECT_NE(withoutTime, atEpoch);
}

} // namespace
} // namespace ostrel
