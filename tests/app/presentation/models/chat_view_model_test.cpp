#include "presentation/models/chat_view_model.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

ChatSession session(const QString &jid, qint64 unread) {
    ChatSession s;
    s.remoteJid = jid;
    s.unreadCount = unread;
    return s;
}

class ChatViewModelTest : public ::testing::Test {
protected:
    std::vector<ChatEvent> events;
    int closes = 0;
    ChatViewModel model{[this](ChatEvent event) { events.push_back(std::move(event)); }, [this] { ++closes; }};
};

TEST_F(ChatViewModelTest, TotalsCountEveryConversationWhateverTheSearch) {
    ChatState state;
    state.sessions = {session("a@x", 2), session("b@x", 0), session("c@x", 5)};
    model.setSearchText(QStringLiteral("a@"));
    model.setState(state);
    EXPECT_EQ(model.totalUnread(), 7);
    EXPECT_EQ(model.unreadConversations(), 2);
    EXPECT_EQ(model.conversations()->rowCount(), 1);
}

TEST_F(ChatViewModelTest, WithoutAStoredPresenceTheFooterShowsOnlineAndNoXStatus) {
    model.setState(ChatState{});
    EXPECT_EQ(model.ownStatusTitle(), "В сети");
    EXPECT_EQ(model.ownStatusPicture(), "assets/statuses/standard/status_online.png");
    EXPECT_FALSE(model.ownXStatusSet());
    EXPECT_EQ(model.ownXStatusPicture(), "");
}

TEST_F(ChatViewModelTest, StatusActionsDispatchThePresenceTheFooterPromises) {
    ChatState state;
    state.ownPresence = StoredPresence{QStringLiteral("dnd"), QStringLiteral("Coffee"), true,
                                       QStringLiteral("status_015"), QStringLiteral("brb")};
    model.setState(state);
    EXPECT_TRUE(model.ownXStatusSet());
    EXPECT_EQ(model.ownXStatusPicture(), "assets/statuses/xstatuses/status_015.png");

    model.setStandardStatus(QStringLiteral("away"));
    model.commitXStatus(QString(), QString(), true, QString());
    model.resetXStatus();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(std::get<SetOwnPresence>(events[0]),
              (SetOwnPresence{QStringLiteral("away"), QStringLiteral("Coffee"), true, QStringLiteral("status_015"),
                              QStringLiteral("brb")}));
    EXPECT_EQ(std::get<SetOwnPresence>(events[1]),
              (SetOwnPresence{QStringLiteral("dnd"), std::nullopt, true, std::nullopt, std::nullopt}));
    EXPECT_EQ(std::get<SetOwnPresence>(events[2]), (SetOwnPresence{.standardId = QStringLiteral("dnd")}));
}

TEST_F(ChatViewModelTest, PropertiesSignalOnlyWhatChanged) {
    QSignalSpy presence(&model, &ChatViewModel::ownPresenceChanged);
    QSignalSpy active(&model, &ChatViewModel::activeChatChanged);
    ChatState state;
    state.activeChatJid = QStringLiteral("a@x");
    model.setState(state);
    model.setState(state);
    EXPECT_EQ(active.count(), 1);
    EXPECT_EQ(presence.count(), 0);
}

TEST_F(ChatViewModelTest, ADetachedModelForwardsNothing) {
    model.detach();
    model.selectChat(QStringLiteral("a@x"));
    model.closeChat();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(closes, 0);
}

} // namespace
} // namespace ostrel
