/*
 * Reads the rail the way a view does, row by row through the roles of a list model. Two setters
 * feed chat counts into a freshly built model, after which the tests read back keys, badges and
 * tooltips or record the signals a setter raised. Row order is part of what is checked, so adding
 * or moving a section means updating the expected table and the fixed row in the tooltip test.
 */
#include "presentation/shell/rail_model.h"


#include <gtest/gtest.h>

namespace ostrel {
namespace {

// Searches by key, so callers do not depend on row order. ADD_FAILURE records the miss without
// leaving the function, hence the -1, which no caller here expects as a badge.
int badgeOf(const RailModel &model, const QString &key) {
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row);
        if (model.data(index, RailModel::KeyRole).toString() == key)
            return model.data(index, RailModel::BadgeRole).toInt();
    }
    ADD_FAILURE() << "no rail row " << key.toStdString();
    return -1;
}

TEST(RailModelTest, BadgesFollowTheChatCountsAndKeepTheSamples) {
    RailModel model;
    // Three conversations with 2, 0 and 5 unread messages.
    model.setTotalUnread(7);
    // This count ends up on "contacts". The "calendar" badge is also 2, but it does not follow
    // this setter.
    model.setUnreadConversations(2);

    const std::pair<const char *, int> expected[] = {
        {"messages", 7}, {"rooms", 0},     {"mail", 3},   {"notes", 5},
        {"calendar", 2}, {"reminders", 7}, {"agentmail", 4},
        {"search", 0},   {"contacts", 2},  {"settings", 0},
    };
    // Must be fatal: the loop below indexes expected[row] for every row of the model and would run
    // past the array if there were more rows.
    ASSERT_EQ(model.rowCount(), static_cast<int>(std::size(expected)));
    for (int row = 0; row < model.rowCount(); ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(model.data(model.index(row), RailModel::KeyRole).toString(),
                  QString::fromLatin1(expected[row].first));
        EXPECT_EQ(model.data(model.index(row), RailModel::BadgeRole).toInt(), expected[row].second);
    }
}

TEST(RailModelTest, ACountChangeUpdatesOnlyTheRowThatShowsIt) {
    RailModel model;
    struct Change {
        QModelIndex from, to;
        QList<int> roles;
    };
    QList<Change> changes;
    int resets = 0;
    QObject::connect(&model, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex &from, const QModelIndex &to, const QList<int> &roles) {
                         changes.append({from, to, roles});
                     });
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });

    model.setUnreadConversations(4);
    model.setUnreadConversations(4); // unchanged: no signal

    ASSERT_EQ(changes.size(), 1);
    // Equal corners mean the signalled range is exactly one row.
    EXPECT_EQ(changes[0].from, changes[0].to);
    EXPECT_EQ(model.data(changes[0].from, RailModel::KeyRole).toString(),
              QStringLiteral("contacts"));
    EXPECT_EQ(changes[0].roles, QList<int>{RailModel::BadgeRole});
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(badgeOf(model, QStringLiteral("contacts")), 4);
    EXPECT_EQ(badgeOf(model, QStringLiteral("messages")), 0);
}

TEST(RailModelTest, ComingSoonSectionsSayItInTheirTooltip) {
    RailModel model;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row);
        const QString label = model.data(index, RailModel::LabelRole).toString();
        const QString tooltip = model.data(index, RailModel::TooltipRole).toString();
        if (model.data(index, RailModel::ComingSoonRole).toBool())
            EXPECT_EQ(tooltip, label + QString::fromUtf8(" — coming soon"));
        else
            EXPECT_EQ(tooltip, label);
    }
    // The loop builds its expectation from the model's own label, so this literal pins one
    // complete string independently. Row 6 is "agentmail".
    EXPECT_EQ(model.data(model.index(6), RailModel::TooltipRole).toString(),
              QString::fromUtf8("Agent's Mail — coming soon"));
}

} // namespace
} // namespace ostrel
