/*
 * Checks the rules for mending stored chat sessions: which keys are not a bare JID, how duplicates
 * of one chat merge into a single session, and how unread counts are kept between 0 and 9999.
 */
#include "data/local/session_repair.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

ChatSession session(qint64 id, qint64 lastActivityAt, qint64 unread, std::optional<QString> name, bool online) {
    ChatSession s;
    s.id = id;
    s.remoteJid = "bob@example.org";
    s.lastActivityAt = lastActivityAt;
    s.unreadCount = unread;
    s.displayName = name;
    s.isOnline = online;
    return s;
}

TEST(SessionRepairTest, KeysThatAreNoBareJid) {
    EXPECT_TRUE(session_repair::isInvalidKey("example.org"));
    EXPECT_TRUE(session_repair::isInvalidKey("bob@example.org/res"));
    EXPECT_TRUE(session_repair::isInvalidKey(""));
    EXPECT_FALSE(session_repair::isInvalidKey("bob@example.org"));

    EXPECT_TRUE(session_repair::isStrayFullJid("bob@example.org/res", "me@example.org"));
    EXPECT_FALSE(session_repair::isStrayFullJid("bob@example.org", "me@example.org"));
    // A key equal to the second argument is not stray, even though it carries a resource.
    EXPECT_FALSE(session_repair::isStrayFullJid("me@example.org/res", "me@example.org/res"));
}

TEST(SessionRepairTest, DuplicatesFoldIntoTheMostRecent) {
    // Session 2 survives with the latest activity, 300. It has no name, so it takes "Bob" from
    // session 3, and it counts as online because session 3 is. Unread is 3 + 2 + 4 = 9, and the
    // removed ids run from the more recent to the older: 3 at 200, then 1 at 100.
    const auto merge = session_repair::mergeDuplicates({
        session(1, 100, 3, std::nullopt, false),
        session(2, 300, 2, std::nullopt, false),
        session(3, 200, 4, QStringLiteral("Bob"), true),
    });
    EXPECT_EQ(merge.survivor.id, 2);
    EXPECT_EQ(merge.survivor.lastActivityAt, 300);
    // Every duplicate's unread messages count, not only the last one walked.
    EXPECT_EQ(merge.survivor.unreadCount, 9);
    EXPECT_EQ(merge.survivor.displayName, QStringLiteral("Bob"));
    EXPECT_TRUE(merge.survivor.isOnline);
    EXPECT_EQ(merge.removedIds, (QList<qint64>{3, 1}));
}

TEST(SessionRepairTest, SurvivorKeepsItsOwnNameAndTheUnreadSumIsClamped) {
    // 9000 + 5000 = 14000 unread is cut to 9999. The survivor has a name of its own, so the older
    // session's name is not taken.
    const auto merge = session_repair::mergeDuplicates({
        session(1, 100, 9000, QStringLiteral("Old"), false),
        session(2, 300, 5000, QStringLiteral("Robert"), false),
    });
    EXPECT_EQ(merge.survivor.displayName, QStringLiteral("Robert"));
    EXPECT_EQ(merge.survivor.unreadCount, 9999);
    EXPECT_FALSE(merge.survivor.isOnline);
}

TEST(SessionRepairTest, UnreadCountStaysInRange) {
    EXPECT_EQ(session_repair::clampedUnread(9999, 1), 9999);
    EXPECT_EQ(session_repair::clampedUnread(2, -5), 0);
    EXPECT_EQ(session_repair::clampedUnread(2, 3), 5);
    // Adding 1 to the largest qint64, or -1 to the smallest, would overflow, which is undefined
    // for signed integers. The bounds must hold without forming that sum.
    EXPECT_EQ(session_repair::clampedUnread(std::numeric_limits<qint64>::max(), 1), 9999);
    EXPECT_EQ(session_repair::clampedUnread(std::numeric_limits<qint64>::min(), -1), 0);
}

} // namespace
} // namespace ostrel
