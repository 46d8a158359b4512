#include "presentation/chat/day_label.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

qint64 localMs(int year, int month, int day, int hour = 12, int minute = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::LocalTime).toMSecsSinceEpoch();
}

TEST(DayLabelTest, DayKeyIsTheLocalDateWithoutPadding) {
    EXPECT_EQ(dayKey(localMs(2024, 3, 5)), "2024-3-5");
    EXPECT_EQ(dayKey(localMs(2024, 12, 31, 23, 59)), "2024-12-31");
    EXPECT_EQ(dayKey(localMs(2025, 1, 1, 0, 0)), "2025-1-1");
    EXPECT_NE(dayKey(localMs(2024, 3, 5, 23, 59)), dayKey(localMs(2024, 3, 6, 0, 0)));
}

TEST(DayLabelTest, LabelsCountCalendarDaysFromNow) {
    const QDateTime now(QDate(2024, 3, 10), QTime(0, 30), Qt::LocalTime);
    struct Case {
        const char *what;
        qint64 at;
        QString expected;
    };
    const std::vector<Case> cases{
        {"same day, earlier", localMs(2024, 3, 10, 0, 0), "Today"},
        {"same day, later", localMs(2024, 3, 10, 23, 59), "Today"},
        {"a minute before midnight", localMs(2024, 3, 9, 23, 59), "Yesterday"},
        {"start of yesterday", localMs(2024, 3, 9, 0, 0), "Yesterday"},
        {"two days ago", localMs(2024, 3, 8, 23, 0), "8 March"},
        {"this year", localMs(2024, 1, 5), "5 January"},
        {"earlier year", localMs(2023, 3, 5), "5 March 2023"},
        {"last december", localMs(2023, 12, 31), "31 December 2023"},
        {"a later day", localMs(2024, 3, 12), "12 March"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(dayLabel(c.at, now), c.expected) << c.what;
}

TEST(DayLabelTest, YesterdayAcrossTheNewYear) {
    const QDateTime now(QDate(2025, 1, 1), QTime(9, 0), Qt::LocalTime);
    EXPECT_EQ(dayLabel(localMs(2024, 12, 31, 22, 0), now), "Yesterday");
    EXPECT_EQ(dayLabel(localMs(2024, 12, 30), now), "30 December 2024");
}

TEST(DayLabelTest, WithoutANowItIsTheCurrentDay) {
    EXPECT_EQ(dayLabel(QDateTime::currentMSecsSinceEpoch()), "Today");
}

} // namespace
} // namespace ostrel
