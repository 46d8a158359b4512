/*
 * Feeds whole session lists to the model and checks both the rows that result and the row signals
 * sent on the way. The first two tests set a starting list, clear the spies and apply a second
 * list, so the counts cover just that one step. The last one goes on to change the selected jid
 * and the search text. The model, the spies and the model tester come from the shared fixture.
 */
#include "presentation/models/conversation_list_model.h"

#include "model_change_test.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

ChatSession session(const QString &jid, qint64 unread = 0, std::optional<QString> last = std::nullopt) {
    ChatSession s;
    s.remoteJid = jid;
    s.unreadCount = unread;
    s.lastMessage = std::move(last);
    return s;
}

QStringList jidsOf(const ConversationListModel &model) {
    QStringList jids;
    for (int row = 0; row < model.rowCount(); ++row)
        jids.append(model.jidAt(row));
    return jids;
}

// No state of this model ever resets it, so its reset count is kept.
class ConversationListModelTest : public ModelChangeTest<ConversationListModel> {
protected:
    // With false the resets spy keeps counting from construction, so an expected 0 at the end of a
    // test covers the first setSessions() as well.
    void clearSpies() { ModelChangeTest::clearSpies(false); }
};

TEST_F(ConversationListModelTest, ANewMessageChangesOneRowAndMovesItToTheTop) {
    model.setSessions({session("a@x"), session("b@x"), session("c@x")});
    clearSpies();
    // c@x goes from row 2 to row 0 and gains an unread count and a text, hence one move and one
    // change. a@x and b@x shift down with no signal of their own.
    model.setSessions({session("c@x", 1, QStringLiteral("hi")), session("a@x"), session("b@x")});
    EXPECT_EQ(jidsOf(model), (QStringList{"c@x", "a@x", "b@x"}));
    EXPECT_EQ(moves.count(), 1);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(inserts.count(), 0);
    EXPECT_EQ(removes.count(), 0);
    EXPECT_EQ(model.data(model.index(0), ConversationListModel::UnreadCountRole).toLongLong(), 1);
    EXPECT_EQ(model.data(model.index(0), ConversationListModel::SubtitleRole).toString(), "hi");
    EXPECT_EQ(resets.count(), 0);
}

TEST_F(ConversationListModelTest, ArrivalsAndDeletionsAreSingleRowChanges) {
    model.setSessions({session("a@x"), session("b@x")});
    clearSpies();
    // a@x and n@x both stand at row 0 but have different jids, so one is removed and the other
    // inserted instead of the row being changed.
    model.setSessions({session("n@x"), session("b@x")});
    EXPECT_EQ(jidsOf(model), (QStringList{"n@x", "b@x"}));
    EXPECT_EQ(removes.count(), 1);
    EXPECT_EQ(inserts.count(), 1);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(resets.count(), 0);
}

TEST_F(ConversationListModelTest, SelectionAndSearchFollowTheState) {
    model.setOwnJid(QStringLiteral("me@x"));
    ChatSession bob = session("bob@x");
    bob.displayName = QStringLiteral("Bob Stone");
    model.setSessions({session("me@x"), bob, session("carol@x")});
    EXPECT_EQ(model.data(model.index(0), ConversationListModel::TitleRole).toString(), "Saved messages");
    EXPECT_TRUE(model.data(model.index(0), ConversationListModel::IsSelfRole).toBool());

    clearSpies();
    // No row was selected before, so just bob's row has something to report.
    model.setActiveJid(QStringLiteral("bob@x"));
    EXPECT_EQ(changes.count(), 1);
    EXPECT_TRUE(model.data(model.index(1), ConversationListModel::SelectedRole).toBool());

    // Outer spaces and letter case don't count: this finds the "Sto" of "Bob Stone". carol@x has
    // no display name, so "CAR" below has to match text taken from her jid.
    model.setQuery(QStringLiteral("  STO "));
    EXPECT_EQ(jidsOf(model), (QStringList{"bob@x"}));
    model.setQuery(QStringLiteral("CAR"));
    EXPECT_EQ(jidsOf(model), (QStringList{"carol@x"}));
    model.setQuery(QString());
    EXPECT_EQ(jidsOf(model), (QStringList{"me@x", "bob@x", "carol@x"}));
    EXPECT_EQ(resets.count(), 0);
}

} // namespace
} // namespace ostrel
