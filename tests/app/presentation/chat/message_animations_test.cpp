#include "presentation/chat/message_animations.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

ChatMessage msg(const char *id, qint64 timestamp, const char *body = "text") {
    ChatMessage m;
    m.id = 7;
    m.localId = QString::fromUtf8(id);
    m.chatJid = QStringLiteral("bob@x.org");
    m.body = QString::fromUtf8(body);
    m.timestamp = timestamp;
    m.isRead = true;
    return m;
}

const QString bob = QStringLiteral("bob@x.org");

TEST(MessageAnimationsTest, VisibleMessagesAreTheActiveOnesNotRetracted) {
    ChatMessage other = msg("o", 5);
    other.chatJid = QStringLiteral("zoe@x.org");
    ChatMessage gone = msg("g", 4);
    gone.retract();
    const QList<ChatMessage> all{msg("b", 6), other, gone, msg("a", 3)};
    QStringList ids;
    for (const auto &m : visibleMessages(all, bob))
        ids.append(m.localId);
    EXPECT_EQ(ids, (QStringList{"b", "a"}));
    EXPECT_EQ(visibleMessages(all, QString()).size(), 3);
}

TEST(MessageAnimationsTest, ArrivalOnlyFromTheSecondMessageOn) {
    MessageAnimations animations;
    EXPECT_FALSE(animations.update(bob, {}).clearArrival);
    EXPECT_FALSE(animations.update(bob, {msg("a", 1)}).clearArrival);
    EXPECT_FALSE(animations.arrivalId());

    const auto timers = animations.update(bob, {msg("b", 2), msg("a", 1)});
    EXPECT_EQ(animations.arrivalId(), "b");
    EXPECT_EQ(timers.clearArrival, "b");

    // A later timer of an older arrival leaves the current one alone.
    animations.update(bob, {msg("c", 3), msg("b", 2), msg("a", 1)});
    animations.clearArrival(QStringLiteral("b"));
    EXPECT_EQ(animations.arrivalId(), "c");
    animations.clearArrival(QStringLiteral("c"));
    EXPECT_FALSE(animations.arrivalId());
}

TEST(MessageAnimationsTest, TheFirstMessagesOfAConversationNeverArrive) {
    MessageAnimations animations;
    EXPECT_FALSE(animations.update(bob, {msg("b", 2), msg("a", 1)}).clearArrival);
    EXPECT_FALSE(animations.arrivalId());
    // Older messages loaded below the newest do not arrive either.
    EXPECT_FALSE(animations.update(bob, {msg("b", 2), msg("a", 1), msg("z", 0)}).clearArrival);
}

TEST(MessageAnimationsTest, AChangedTextFlashesTheRow) {
    MessageAnimations animations;
    animations.update(bob, {msg("b", 2), msg("a", 1)});
    ChatMessage edited = msg("a", 1, "fixed");
    edited.isEdited = true;
    const auto timers = animations.update(bob, {msg("b", 2), edited});
    EXPECT_EQ(animations.editedId(), "a");
    EXPECT_EQ(timers.clearEdited, "a");
    EXPECT_FALSE(animations.arrivalId());
    animations.clearEdited(QStringLiteral("b"));
    EXPECT_EQ(animations.editedId(), "a");
    animations.clearEdited(QStringLiteral("a"));
    EXPECT_FALSE(animations.editedId());
}

TEST(MessageAnimationsTest, ARemovedMessageCollapsesFromItsPlace) {
    MessageAnimations animations;
    animations.update(bob, {msg("c", 3), msg("b", 2), msg("a", 1)});
    animations.update(bob, {msg("c", 3), msg("a", 1)});
    ASSERT_TRUE(animations.exiting().contains("b"));
    const ChatMessage copy = animations.exiting().value("b");
    EXPECT_EQ(copy.id, kUnsavedRecordId);
    EXPECT_FALSE(copy.isRead);
    EXPECT_EQ(copy.body, "text");

    QStringList rows;
    for (const auto &m : rowsWithExiting({msg("c", 3), msg("a", 1)}, animations.exiting()))
        rows.append(m.localId);
    EXPECT_EQ(rows, (QStringList{"c", "b", "a"}));

    animations.finishExit(QStringLiteral("b"));
    EXPECT_TRUE(animations.exiting().isEmpty());
}

TEST(MessageAnimationsTest, AnotherConversationStartsAfresh) {
    MessageAnimations animations;
    animations.update(bob, {msg("b", 2), msg("a", 1)});
    animations.update(bob, {msg("c", 3), msg("b", 2), msg("a", 1)});
    animations.update(bob, {msg("c", 3), msg("a", 1)});
    ASSERT_TRUE(animations.arrivalId());
    ASSERT_FALSE(animations.exiting().isEmpty());
    const auto timers = animations.update(QStringLiteral("zoe@x.org"), {msg("z", 9), msg("y", 8)});
    EXPECT_FALSE(timers.clearArrival);
    EXPECT_FALSE(animations.arrivalId());
    EXPECT_FALSE(animations.editedId());
    EXPECT_TRUE(animations.exiting().isEmpty());
}

} // namespace
} // namespace ostrel
