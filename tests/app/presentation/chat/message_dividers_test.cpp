#include "presentation/chat/message_dividers.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

ChatMessage message(bool outgoing, qint64 timestamp = 0) {
    ChatMessage m;
    m.isOutgoing = outgoing;
    m.timestamp = timestamp;
    return m;
}

qint64 at(int day, int hour, int minute = 0) {
    return QDateTime(QDate(2024, 3, day), QTime(hour, minute), Qt::LocalTime).toMSecsSinceEpoch();
}

TEST(MessageDividersTest, ADayStartsAtTheOldestRowAndWhereTheDateChanges) {
    // Newest first: two on the 6th, one just before midnight and one in the
    // morning of the 5th.
    const QList<ChatMessage> rows{message(false, at(6, 9)), message(true, at(6, 0, 0)), message(false, at(5, 23, 59)),
                                  message(true, at(5, 8))};
    const std::vector<bool> expected{false, true, false, true};
    for (qsizetype row = 0; row < rows.size(); ++row)
        EXPECT_EQ(startsNewDay(rows, row), expected[std::size_t(row)]) << row;
    EXPECT_FALSE(startsNewDay(rows, 4));
    EXPECT_TRUE(startsNewDay({message(false, at(6, 9))}, 0));
}

TEST(MessageDividersTest, TheNewMessagesDividerStandsAboveTheOldestUnread) {
    const bool in = false;
    const bool out = true;
    struct Case {
        const char *what;
        std::vector<bool> newestFirst;
        int unread;
        std::optional<qsizetype> row;
    };
    const std::vector<Case> cases{
        {"third incoming of in, out, in, in, in", {in, out, in, in, in}, 3, 3},
        {"one unread", {out, in, in}, 1, 1},
        {"fewer incoming than unread", {in, out, in, out}, 5, 2},
        {"no unread", {in, in}, 0, std::nullopt},
        {"only own messages", {out, out}, 2, std::nullopt},
        {"no messages", {}, 1, std::nullopt},
    };
    for (const auto &c : cases) {
        QList<ChatMessage> rows;
        for (bool outgoing : c.newestFirst)
            rows.append(message(outgoing));
        EXPECT_EQ(newMessagesRow(rows, c.unread), c.row) << c.what;
    }
}

} // namespace
} // namespace ostrel
