/*
 * Tests the view model between the chat state and the QML view. State goes in through setState and
 * comes out as properties, row models and change signals; user actions leave through callbacks as
 * events and do not alter the state themselves. The first fixture uses the short constructor with
 * two callbacks, the second opens a conversation with Bob and supplies the full set of services.
 * Both record what the callbacks receive, so a test can tell an action that was sent from one that
 * was ignored.
 */
#include "presentation/models/chat_view_model.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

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
    // The callbacks write into the members declared above, so the model comes last: it is built
    // after them and destroyed before them.
    ChatViewModel model{[this](ChatEvent event) { events.push_back(std::move(event)); }, [this] { ++closes; }};
};

TEST_F(ChatViewModelTest, TotalsCountEveryConversationWhateverTheSearch) {
    ChatState state;
    state.sessions = {session("a@x", 2), session("b@x", 0), session("c@x", 5)};
    // Set before the state arrives, so the filter must also hold for sessions that come later. It
    // leaves one row, while the totals still cover all three: 2 + 5 = 7 unread in two
    // conversations.
    model.setSearchText(QStringLiteral("a@"));
    model.setState(state);
    EXPECT_EQ(model.totalUnread(), 7);
    EXPECT_EQ(model.unreadConversations(), 2);
    EXPECT_EQ(model.conversations()->rowCount(), 1);
}

TEST_F(ChatViewModelTest, WithoutAStoredPresenceTheFooterShowsOnlineAndNoXStatus) {
    // A default state has no own presence at all, which is a different case from a stored presence
    // with empty fields.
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

    // None of these calls changes the model's state, so all three start from the same stored
    // presence. That is why the second and third events carry "dnd" and not "away".
    model.setStandardStatus(QStringLiteral("away"));
    model.commitXStatus(QString(), QString(), true, QString());
    model.resetXStatus();
    ASSERT_EQ(events.size(), 3u);
    // Changing the standard status resends title, birthday, asset and description as stored;
    // leaving them out would erase the extended status.
    EXPECT_EQ(std::get<SetOwnPresence>(events[0]),
              (SetOwnPresence{QStringLiteral("away"), QStringLiteral("Coffee"), true, QStringLiteral("status_015"),
                              QStringLiteral("brb")}));
    // Empty texts from QML become unset fields, while the standard status is kept.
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
    // Setting an equal state again must stay silent, or the view would refresh its bindings for
    // nothing. The presence signal stays at zero because neither call brings a presence.
    model.setState(state);
    EXPECT_EQ(active.count(), 1);
    EXPECT_EQ(presence.count(), 0);
}

TEST_F(ChatViewModelTest, ADetachedModelForwardsNothing) {
    // After detaching, actions are swallowed before they reach the callbacks, so the two recorders
    // stay untouched.
    model.detach();
    model.selectChat(QStringLiteral("a@x"));
    model.closeChat();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(closes, 0);
}

// The open conversation with Bob: his message, then an own reply.
class OpenChatTest : public ::testing::Test {
protected:
    OpenChatTest() {
        ChatState state;
        state.ownJid = QStringLiteral("alice@x");
        ChatSession bob = session("bob@x", 0);
        bob.displayName = QStringLiteral("Bob");
        bob.isOnline = true;
        bob.xstatusId = QStringLiteral("status_015");
        state.sessions = {bob};
        state.activeChatJid = QStringLiteral("bob@x");
        // Newest first: the own reply m2 stands before Bob's earlier message m1.
        state.activeMessages = {message("m2", true), message("m1", false)};
        model.setState(state);
    }

    // The stanza id is derived from the local id, so a test can tell which of the two was used: m1
    // has s-m1.
    static ChatMessage message(const QString &localId, bool outgoing) {
        ChatMessage m;
        m.localId = localId;
        m.stanzaId = "s-" + localId;
        m.chatJid = QStringLiteral("bob@x");
        m.body = "text of " + localId;
        m.isOutgoing = outgoing;
        return m;
    }

    std::vector<ChatEvent> events;
    QStringList chatStates;
    // The user search is left empty, as these tests do not use it. The upload host is the one for
    // which plain http attachments may be opened.
    ChatViewModel model{ChatViewModel::Services{
        .dispatch = [this](ChatEvent event) { events.push_back(std::move(event)); },
        .closeChat = [] {},
        .sendChatState = [this](const QString &jid, const QString &state) { chatStates.append(jid + " " + state); },
        .searchUsers = {},
        .uploadHost = QStringLiteral("upload.x"),
    }};
};

TEST_F(OpenChatTest, TheHeaderShowsThePeersPresenceAndXStatus) {
    EXPECT_FALSE(model.activeChatIsSelf());
    EXPECT_EQ(model.activeChatTitle(), "Bob");
    EXPECT_EQ(model.activeChatInitial(), "B");
    EXPECT_TRUE(model.activeChatHasXStatus());
    EXPECT_EQ(model.activeChatXStatusPicture(), "assets/statuses/xstatuses/status_015.png");
    EXPECT_EQ(model.messages()->rowCount(), 2);

    // The change is made on a copy and handed back through setState, the same way a real update
    // arrives.
    ChatState offline = model.state();
    offline.sessions[0].isOnline = false;
    model.setState(offline);
    EXPECT_EQ(model.activeChatStatusText(), "offline");
    // Offline, the catalogue picture is not shown in the header.
    EXPECT_FALSE(model.activeChatHasXStatus());
}

TEST_F(OpenChatTest, RowActionsSendTheirMessageAndOnlyOwnMessagesAreEditedOrDeleted) {
    // Seven calls give four events: m1 is Bob's, so editing and deleting it are ignored, and an
    // unknown id finds no message to reply to.
    model.replyTo("m1");
    model.startEdit("m1");
    model.deleteMessage("m1");
    model.startEdit("m2");
    model.deleteMessage("m2");
    model.retryMessage("m2");
    model.replyTo("missing");
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(std::get<ReplyMessage>(events[0]).message.localId, "m1");
    EXPECT_EQ(std::get<StartEdit>(events[1]).message.localId, "m2");
    EXPECT_EQ(std::get<DeleteMessage>(events[2]).message.localId, "m2");
    EXPECT_EQ(std::get<RetryMessage>(events[3]).message.localId, "m2");
}

TEST_F(OpenChatTest, ASentTextCarriesTheMessageItRepliesTo) {
    ChatState replying = model.state();
    replying.replyingTo = message("m1", false);
    model.setState(replying);
    EXPECT_EQ(model.replySender(), "Bob");
    // The text is passed on with its spaces, so trimming is not done at this point. The reply
    // target comes from the state rather than from the call, and both of its ids are sent.
    model.sendMessage("  sure ");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(std::get<SendMessage>(events[0]),
              (SendMessage{.text = "  sure ", .replyToLocalId = "m1", .replyToStanzaId = "s-m1"}));
}

TEST_F(OpenChatTest, ChatStatesGoToPeersOnly) {
    // The first call goes to the open chat. The own address and an empty one are dropped, so a
    // single entry is recorded.
    model.sendChatState("composing");
    model.sendChatStateTo("alice@x", "gone");
    model.sendChatStateTo("", "gone");
    EXPECT_EQ(chatStates, QStringList{"bob@x composing"});
}

TEST_F(OpenChatTest, AnAttachedFileIsReadAndSentWithTheTypeOfItsName) {
    QTemporaryDir dir;
    const QString photo = dir.filePath("Photo.JPG");
    const QString empty = dir.filePath("empty.txt");
    for (const auto &[path, bytes] : {std::pair{photo, QByteArray("jpeg bytes")}, std::pair{empty, QByteArray()}}) {
        // The file object closes at the end of each pass, which writes the bytes out before the
        // model reads them.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // The result is an error text, and empty means no error. An empty file is skipped quietly: no
    // error, but no event either.
    EXPECT_EQ(model.sendFile(empty), "");
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(model.sendFile(photo), "");
    ASSERT_EQ(events.size(), 1u);
    // The type follows from the name, with the ending's case ignored; the content here is plain
    // text and not a picture.
    EXPECT_EQ(std::get<SendMedia>(events[0]),
              (SendMedia{.bytes = "jpeg bytes", .fileName = "Photo.JPG", .mime = "image/jpeg", .localPath = photo}));
    // A file that cannot be read gives an error text and sends nothing.
    EXPECT_NE(model.sendFile(dir.filePath("missing.png")), "");
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(OpenChatTest, OnlySafeAttachmentAddressesMayBeOpened) {
    QTemporaryDir dir;
    const QString picked = dir.filePath("picked.png");
    QFile file(picked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("png");
    file.close();
    EXPECT_FALSE(model.canOpenAttachment(picked)); // a path a peer could have named
    // Sending the file makes its path known to the model, which is what turns the answer for the
    // same path from false to true in the cases below.
    model.sendFile(picked);
    // An https address may point to any host here, plain http has to match the upload host, and
    // other schemes are refused. A local path counts just when it was picked for sending, so
    // /etc/passwd stays closed.
    const struct {
        QString address;
        bool openable;
    } cases[] = {
        {"https://cdn.y/file.pdf", true},
        {"http://upload.x/share/a.png", true},
        {"http://elsewhere.y/a.png", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {picked, true},
        {"/etc/passwd", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(model.canOpenAttachment(c.address), c.openable) << c.address.toStdString();
}

} // namespace
} // namespace ostrel
