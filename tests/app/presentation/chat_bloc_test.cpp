#include "presentation/chat_bloc.h"

#include "../data/local/chat_database_fixture.h"

#include "data/local/chat_address.h"
#include "presentation/notification_text.h"
#include "data/network/notifier.h"
#include "domain/conversation_service.h"
#include "presentation/window_focus.h"
#include "wait_until.h"

#include <QDateTime>
#include <QSet>
#include <QStringList>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace ostrel {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using testing::runFor;
using testing::runTask;
using testing::waitUntil;

const QString kOwnJid = QStringLiteral("me@example.org");
const QString kAlice = QStringLiteral("alice@example.org");
const QString kBob = QStringLiteral("bob@example.org");
const QString kCarol = QStringLiteral("carol@example.org");

std::string text(const std::optional<QString> &value) {
    return value ? value->toStdString() : std::string("-");
}

// Records every call as one line "name(arg, arg, ...)", absent values as "-".
// A call whose name is listed in `failing` throws after being recorded.
class FakeConversationService final : public ConversationService {
public:
    XmppEventStream &events() override { return events_; }
    XmppEventStream &state() override { return state_; }
    QString ownBareJid() const override { return kOwnJid; }
    QString normalizeJid(const QString &input) const override {
        const QString trimmed = input.trimmed().toLower();
        if (trimmed.isEmpty() || trimmed.contains(u'@'))
            return trimmed;
        return trimmed + QStringLiteral("@example.org");
    }
    void setActiveConversation(const std::optional<QString> &jid) override {
        record("setActiveConversation", {text(jid)});
    }
    QCoro::Task<ChatMessage> sendMessage(QString jid, QString body, std::optional<QString>, std::optional<QString>,
                                         std::optional<QString> replyToStanzaId, bool) override {
        record("sendMessage", {jid.toStdString(), body.toStdString(), text(replyToStanzaId)});
        co_return ChatMessage{};
    }
    QCoro::Task<ChatMessage> sendMedia(QString jid, QByteArray bytes, QString fileName, QString localPath, QString mime,
                                       bool, std::optional<QString> replyToStanzaId) override {
        record("sendMedia", {jid.toStdString(), bytes.toStdString(), fileName.toStdString(), localPath.toStdString(),
                             mime.toStdString(), text(replyToStanzaId)});
        co_return ChatMessage{};
    }
    QCoro::Task<std::optional<ChatMessage>> sendVoiceMessage(QString jid, QString path) override {
        record("sendVoiceMessage", {jid.toStdString(), path.toStdString()});
        co_return std::nullopt;
    }
    QCoro::Task<> resendMessage(ChatMessage message) override {
        record("resendMessage", {message.localId.toStdString()});
        co_return;
    }
    QCoro::Task<> editMessage(QString jid, QString body, QString targetId, QString localId) override {
        record("editMessage", {jid.toStdString(), body.toStdString(), targetId.toStdString(), localId.toStdString()});
        co_return;
    }
    QCoro::Task<> deleteMessage(QString jid, ChatMessage message) override {
        record("deleteMessage", {jid.toStdString(), message.localId.toStdString()});
        co_return;
    }
    QCoro::Task<> deleteConversation(QString jid) override {
        record("deleteConversation", {jid.toStdString()});
        co_return;
    }
    void sendChatState(const QString &jid, const QString &chatState) override {
        record("sendChatState", {jid.toStdString(), chatState.toStdString()});
    }
    void markRead(const QString &jid, const QString &id) override {
        record("markRead", {jid.toStdString(), id.toStdString()});
    }
    QCoro::Task<> requestHistory(std::optional<QString> chatJid, std::optional<QString> since) override {
        record("requestHistory", {text(chatJid), text(since)});
        co_return;
    }
    void subscribePresence(const QString &jid) override { record("subscribePresence", {jid.toStdString()}); }
    void broadcastStatus(const std::optional<QString> &show, const std::optional<QString> &standardId,
                         const std::optional<QString> &statusText, bool birthday,
                         const std::optional<QString> &xstatusDesc, const std::optional<QString> &xstatusId) override {
        record("broadcastStatus", {text(show), text(standardId), text(statusText), birthday ? "birthday" : "-",
                                   text(xstatusDesc), text(xstatusId)});
    }

    // The recorded calls of one operation.
    std::vector<std::string> callsOf(const std::string &name) const {
        std::vector<std::string> found;
        std::copy_if(calls.cbegin(), calls.cend(), std::back_inserter(found),
                     [&name](const std::string &call) { return call.rfind(name + "(", 0) == 0; });
        return found;
    }
    bool called(const std::string &call) const { return std::find(calls.cbegin(), calls.cend(), call) != calls.cend(); }

    std::vector<std::string> calls;
    std::vector<std::string> failing;

private:
    void record(const std::string &name, const std::vector<std::string> &args) {
        std::string line = name + "(";
        for (std::size_t i = 0; i < args.size(); ++i)
            line += (i ? ", " : "") + args[i];
        calls.push_back(line + ")");
        if (std::find(failing.cbegin(), failing.cend(), name) != failing.cend())
            throw std::runtime_error(name + " refused");
    }

    XmppEventStream events_;
    XmppEventStream state_;
};

struct Shown {
    std::string body;
    std::string jid;
    std::string id;
    std::string title;
    bool operator==(const Shown &) const = default;
    friend std::ostream &operator<<(std::ostream &out, const Shown &shown) {
        return out << "{" << shown.body << " | " << shown.jid << " | " << shown.id << " | " << shown.title << "}";
    }
};

class RecordingNotifier final : public Notifier {
public:
    QCoro::Task<> setBadge(qint64) override { co_return; }
    QCoro::Task<> setAppActive(bool) override { co_return; }
    QCoro::Task<> showLocal(QString body, QString jid, QString id, QString title) override {
        shown.push_back({body.toStdString(), jid.toStdString(), id.toStdString(), title.toStdString()});
        co_return;
    }
    QCoro::Task<> storeNseKeys(QString, QString) override { co_return; }
    QCoro::Task<std::optional<QString>> ensureToken() override { co_return std::nullopt; }
    QCoro::Task<bool> apnsUsesSandbox() override { co_return false; }
    void listenTaps(TapListener) override {}
    void listenReplies(ReplyListener) override {}
    void listenSystemResume(ResumeListener) override {}

    std::vector<Shown> shown;
};

class ScriptedWindowFocus final : public WindowFocus {
public:
    QCoro::Task<std::optional<bool>> isVisibleAndFocused() override { co_return answer; }
    std::optional<bool> answer = true;
};

qint64 utcMs(int year, int month, int day, int hour, int minute) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC).toMSecsSinceEpoch();
}

class ChatBlocTest : public testing::ChatDatabaseFixture {
protected:
    void TearDown() override {
        if (bloc) {
            runTask(bloc->close(), 1s);
            bloc.reset();
        }
    }

    // Builds the controller and waits until it shows the stored list (from
    // both the first load and the watch).
    void start() {
        bloc = std::make_unique<ChatBloc>(&focus, *db, service, presenceStore, notifier);
        waitUntil([this] { return bloc->state().rosterEpoch >= 2; });
    }

    const ChatState &state() const { return bloc->state(); }

    void seedSession(const QString &jid, qint64 lastActivityAt, qint64 unread = 0,
                     std::optional<QString> displayName = std::nullopt) {
        ChatSession session;
        session.remoteJid = jid;
        session.displayName = std::move(displayName);
        session.lastActivityAt = lastActivityAt;
        session.unreadCount = unread;
        await(db->upsertSession(session));
    }

    void seedMessage(ChatMessage m) { await(db->upsertMessage(std::move(m))); }

    // Selects `jid` and waits until the selection has run to its end.
    void select(const QString &jid) {
        const std::size_t before = service.callsOf("requestHistory").size();
        bloc->dispatch(SelectChat{jid});
        waitUntil([&] { return service.callsOf("requestHistory").size() > before; });
        ASSERT_EQ(state().activeChatJid, jid);
    }

    // Lets detached work that has nothing left to wait for finish.
    static void settle() { runFor(30ms); }

    FakeConversationService service;
    InMemorySecureStore presenceSecrets;
    PresenceStore presenceStore{presenceSecrets, [](const QString &) {}};
    RecordingNotifier notifier;
    ScriptedWindowFocus focus;
    std::unique_ptr<ChatBloc> bloc;
};

TEST_F(ChatBlocTest, OwnConversationComesFirstWhateverItsActivity) {
    seedSession(kAlice, 300);
    seedSession(kOwnJid, 10);
    seedSession(kBob, 200);
    start();

    const auto order = [this] {
        QStringList jids;
        for (const auto &session : state().sessions)
            jids << session.remoteJid;
        return jids;
    };
    EXPECT_EQ(order(), (QStringList{kOwnJid, kAlice, kBob}));
    EXPECT_EQ(state().ownJid, kOwnJid);

    // A change seen through the watch keeps the rule.
    const qint64 epoch = state().rosterEpoch;
    await(db->bumpSessionActivity(kBob, 400));
    waitUntil([&] { return state().rosterEpoch > epoch && order().value(1) == kBob; });
    EXPECT_EQ(order(), (QStringList{kOwnJid, kBob, kAlice}));
}

TEST_F(ChatBlocTest, LaterSelectionWinsOverOneStillLoading) {
    seedSession(kAlice, 100);
    seedSession(kBob, 200);
    seedMessage(message(kAlice, QStringLiteral("a1"), 1000, QStringLiteral("from alice")));
    seedMessage(message(kBob, QStringLiteral("b1"), 2000, QStringLiteral("from bob")));
    start();
    std::vector<std::optional<QString>> shownActive;
    auto listening = bloc->stream().listen([&](const ChatState &s) { shownActive.push_back(s.activeChatJid); });

    bloc->dispatch(SelectChat{kAlice});
    bloc->dispatch(SelectChat{kBob});
    waitUntil([&] { return !service.callsOf("requestHistory").empty(); });
    settle();

    EXPECT_EQ(state().activeChatJid, kBob);
    ASSERT_EQ(state().activeMessages.size(), 1);
    EXPECT_EQ(state().activeMessages.front().localId, QStringLiteral("b1"));
    EXPECT_THAT(service.callsOf("requestHistory"), ElementsAre("requestHistory(bob@example.org, 1970-01-01T00:00:02.000Z)"));
    EXPECT_FALSE(service.called("setActiveConversation(alice@example.org)"));
    EXPECT_TRUE(std::none_of(shownActive.cbegin(), shownActive.cend(),
                             [](const auto &jid) { return jid == kAlice; }));
}

TEST_F(ChatBlocTest, SelectionRequestsHistorySinceNewestMessageAndMarksNewestUnreadDisplayed) {
    seedMessage(message(kAlice, QStringLiteral("in-1"), utcMs(2024, 5, 1, 9, 0), QStringLiteral("old")));
    seedMessage(message(kAlice, QStringLiteral("in-2"), utcMs(2024, 5, 1, 9, 30), QStringLiteral("newest unread")));
    seedMessage(message(kAlice, QStringLiteral("out-3"), utcMs(2024, 5, 1, 10, 0), QStringLiteral("mine"), true));
    await(db->bumpSessionActivity(kAlice, 0, 2));
    seedSession(kBob, 1);
    start();

    select(kAlice);
    EXPECT_EQ(state().unreadBannerCount, 2);
    EXPECT_EQ(state().activeMessages.size(), 3);
    EXPECT_TRUE(service.called("requestHistory(alice@example.org, 2024-05-01T10:00:00.000Z)"));
    EXPECT_TRUE(service.called("setActiveConversation(alice@example.org)"));
    waitUntil([&] {
        const auto stored = await(db->getMessages(kAlice));
        return std::all_of(stored.cbegin(), stored.cend(), [](const ChatMessage &m) { return m.isOutgoing || m.isRead; });
    });
    // The outgoing message is newer, but only incoming ones are marked.
    EXPECT_THAT(service.callsOf("markRead"), ElementsAre("markRead(alice@example.org, in-2)"));
    waitUntil([&] { return sessionOf(kAlice)->unreadCount == 0; });
    EXPECT_EQ(await(db->lastActiveChat()), kAlice);

    // Without stored messages the whole history is asked for and nothing is marked.
    select(kBob);
    EXPECT_TRUE(service.called("requestHistory(bob@example.org, -)"));
    EXPECT_EQ(state().unreadBannerCount, 0);
    settle();
    EXPECT_EQ(service.callsOf("markRead").size(), 1u);
}

TEST_F(ChatBlocTest, TheOpenConversationShowsItsNewestPageAndGrowsAPageAtATime) {
    const int page = ChatDatabase::kMessagePageLimit;
    // Outgoing: opening marks nothing read, so no delivery but the asked-for ones.
    for (int i = 0; i < 2 * page + 50; ++i)
        seedMessage(message(kAlice, QStringLiteral("a%1").arg(i), 1000 + i, QStringLiteral("mine"), true));
    seedSession(kBob, 1);
    start();
    bloc->dispatch(LoadOlderMessages{});
    settle();
    EXPECT_EQ(state().messagesEpoch, 0) << "no conversation open";

    select(kAlice);
    waitUntil([&] { return state().messagesEpoch >= 1; });
    ASSERT_EQ(state().activeMessages.size(), page);
    EXPECT_EQ(state().activeMessages.front().localId, QStringLiteral("a449"));
    EXPECT_TRUE(state().hasOlderMessages);

    // A new message enters at the top in one new state; the window keeps its
    // length. (An own one: an incoming one would also be marked read, a
    // second change whose timing the test cannot tell.)
    qint64 epoch = state().messagesEpoch;
    seedMessage(message(kAlice, QStringLiteral("new"), 9000, QStringLiteral("hello"), true));
    waitUntil([&] { return state().messagesEpoch > epoch; });
    EXPECT_EQ(state().messagesEpoch, epoch + 1);
    EXPECT_EQ(state().activeMessages.front().localId, QStringLiteral("new"));
    EXPECT_EQ(state().activeMessages.size(), page);

    // Asking again before the page arrived loads one page, not two.
    epoch = state().messagesEpoch;
    bloc->dispatch(LoadOlderMessages{});
    bloc->dispatch(LoadOlderMessages{});
    waitUntil([&] { return state().messagesEpoch > epoch; });
    settle();
    EXPECT_EQ(state().activeMessages.size(), 2 * page);
    EXPECT_EQ(state().activeMessages.back().localId, QStringLiteral("a51"));
    EXPECT_TRUE(state().hasOlderMessages);

    bloc->dispatch(LoadOlderMessages{});
    waitUntil([&] { return !state().hasOlderMessages; });
    ASSERT_EQ(state().activeMessages.size(), 2 * page + 51);
    QSet<QString> distinct;
    for (const ChatMessage &m : state().activeMessages)
        distinct.insert(m.localId);
    EXPECT_EQ(distinct.size(), 2 * page + 51);
    EXPECT_EQ(state().activeMessages.back().localId, QStringLiteral("a0"));

    // Exhausted: asking again changes nothing.
    epoch = state().messagesEpoch;
    bloc->dispatch(LoadOlderMessages{});
    settle();
    EXPECT_EQ(state().messagesEpoch, epoch);

    // Opening the conversation again starts at one page.
    select(kBob);
    EXPECT_FALSE(state().hasOlderMessages);
    select(kAlice);
    settle();
    EXPECT_EQ(state().activeMessages.size(), page);
    EXPECT_TRUE(state().hasOlderMessages);
}

TEST_F(ChatBlocTest, MarkReadFallsBackToTheServerIdWithoutALocalId) {
    ChatMessage incoming = message(kCarol, QString(), 5000, QStringLiteral("hello"));
    incoming.stanzaId = QStringLiteral("srv-9");
    seedMessage(incoming);
    start();
    select(kCarol);
    waitUntil([&] { return !service.callsOf("markRead").empty(); });
    EXPECT_THAT(service.callsOf("markRead"), ElementsAre("markRead(carol@example.org, srv-9)"));
}

TEST_F(ChatBlocTest, OpenConversationDeletedElsewhereClosesAndSaysGone) {
    seedSession(kAlice, 100);
    seedSession(kBob, 200);
    seedMessage(message(kAlice, QStringLiteral("a1"), 1000, QStringLiteral("hi")));
    start();
    select(kAlice);
    bloc->dispatch(ReplyMessage{message(kAlice, QStringLiteral("a1"), 1000, QStringLiteral("hi"))});

    await(db->deleteChat(kAlice));
    waitUntil([&] { return !state().activeChatJid; });

    EXPECT_TRUE(state().activeMessages.isEmpty());
    EXPECT_FALSE(state().replyingTo);
    EXPECT_TRUE(service.called("sendChatState(alice@example.org, gone)"));
    EXPECT_TRUE(service.called("setActiveConversation(-)"));
    waitUntil([&] { return !await(db->lastActiveChat()).has_value(); });

    // The closed conversation's messages no longer reach the screen.
    const qint64 epoch = state().messagesEpoch;
    seedMessage(message(kAlice, QStringLiteral("a2"), 2000, QStringLiteral("again")));
    settle();
    EXPECT_EQ(state().messagesEpoch, epoch);
    EXPECT_TRUE(state().activeMessages.isEmpty());
}

TEST_F(ChatBlocTest, CloseChatSendsGoneAndStopsAnOutstandingSelection) {
    seedSession(kAlice, 100);
    seedSession(kBob, 200);
    start();
    select(kAlice);

    bloc->dispatch(SelectChat{kBob});
    bloc->_closeChat();
    settle();

    EXPECT_FALSE(state().activeChatJid);
    EXPECT_TRUE(service.called("sendChatState(alice@example.org, gone)"));
    EXPECT_FALSE(service.called("setActiveConversation(bob@example.org)"));
    EXPECT_EQ(service.callsOf("requestHistory").size(), 1u);
}

TEST_F(ChatBlocTest, DeleteConversationForgetsTheOpenOneButKeepsItOpenWhenTheServiceFails) {
    seedSession(kAlice, 100);
    seedSession(kBob, 200);
    start();
    select(kAlice);

    service.failing = {"deleteConversation"};
    bloc->dispatch(DeleteConversation{});
    settle();
    EXPECT_EQ(state().activeChatJid, kAlice);

    service.failing.clear();
    bloc->dispatch(DeleteConversation{});
    waitUntil([&] { return !state().activeChatJid; });
    EXPECT_THAT(service.callsOf("deleteConversation"),
                ElementsAre("deleteConversation(alice@example.org)", "deleteConversation(alice@example.org)"));
    EXPECT_TRUE(service.called("setActiveConversation(-)"));
    EXPECT_TRUE(state().activeMessages.isEmpty());
}

TEST_F(ChatBlocTest, NotificationDecision) {
    seedSession(kAlice, 100, 0, QStringLiteral("Alice Liddell"));
    start();
    select(kAlice);

    const auto incoming = [](const QString &peer) {
        return XmppEvent{.type = XmppEventType::message,
                         .peer = peer,
                         .body = QStringLiteral("  hello  "),
                         .stanzaId = QStringLiteral("srv-1"),
                         .originId = QStringLiteral("origin-1")};
    };
    const auto with = [](XmppEvent event, auto change) {
        change(event);
        return event;
    };
    const std::string hello = previewBody(QStringLiteral("  hello  "), std::nullopt).toStdString();
    struct Case {
        const char *name;
        XmppEvent event;
        std::optional<bool> focused;
        std::optional<Shown> expected;
    };
    const std::vector<Case> cases = {
        {"open and focused", incoming(kAlice), true, std::nullopt},
        {"open, focus unknown", incoming(kAlice), std::nullopt, std::nullopt},
        {"open but window hidden", incoming(kAlice), false,
         Shown{hello, "alice@example.org", "origin-1", "Alice Liddell"}},
        {"other conversation, no record", incoming(kCarol), true, Shown{hello, "carol@example.org", "origin-1", "carol"}},
        {"id from the server id", with(incoming(kCarol), [](auto &e) { e.originId.reset(); }), true,
         Shown{hello, "carol@example.org", "srv-1", "carol"}},
        {"id from the peer", with(incoming(kCarol), [](auto &e) { e.originId.reset(); e.stanzaId.reset(); }), true,
         Shown{hello, "carol@example.org", "carol@example.org", "carol"}},
        {"attachment",
         with(incoming(kCarol), [](auto &e) { e.attachmentMime = QStringLiteral("image/png"); }), true,
         Shown{previewBody(QStringLiteral("  hello  "), QStringLiteral("image/png")).toStdString(),
               "carol@example.org", "origin-1", "carol"}},
        {"outgoing", with(incoming(kCarol), [](auto &e) { e.isOutgoing = true; }), false, std::nullopt},
        {"from the archive", with(incoming(kCarol), [](auto &e) { e.fromArchive = true; }), false, std::nullopt},
        {"correction", with(incoming(kCarol), [](auto &e) { e.isEdit = true; }), false, std::nullopt},
        {"no peer", with(incoming(kCarol), [](auto &e) { e.peer = QString(); }), false, std::nullopt},
    };
    const Shown sentinel{"x", "sentinel@example.org", "sentinel", "sentinel"};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        notifier.shown.clear();
        focus.answer = c.focused;
        service.events().add(c.event);
        // A message that is always shown marks the end of the case.
        service.events().add(XmppEvent{.type = XmppEventType::message,
                                       .peer = QStringLiteral("sentinel@example.org"),
                                       .body = QStringLiteral("x"),
                                       .originId = QStringLiteral("sentinel")});
        waitUntil([&] { return !notifier.shown.empty() && notifier.shown.back() == sentinel; });
        notifier.shown.pop_back();
        if (c.expected)
            EXPECT_THAT(notifier.shown, ElementsAre(*c.expected));
        else
            EXPECT_TRUE(notifier.shown.empty());
    }
}

TEST_F(ChatBlocTest, RetryOnlyResendsFailedOutgoingMessages) {
    start();
    const auto withStatus = [](const QString &id, bool outgoing, qint64 status) {
        ChatMessage m = message(kAlice, id, 1, QStringLiteral("x"), outgoing);
        m.deliveryStatus = status;
        return m;
    };
    bloc->dispatch(RetryMessage{withStatus(QStringLiteral("pending"), true, ChatMessage::kPending)});
    bloc->dispatch(RetryMessage{withStatus(QStringLiteral("delivered"), true, ChatMessage::kDelivered)});
    bloc->dispatch(RetryMessage{withStatus(QStringLiteral("incoming-failed"), false, ChatMessage::kFailed)});
    bloc->dispatch(RetryMessage{withStatus(QStringLiteral("failed"), true, ChatMessage::kFailed)});
    settle();
    EXPECT_THAT(service.callsOf("resendMessage"), ElementsAre("resendMessage(failed)"));
}

TEST_F(ChatBlocTest, SendMessageTargetsAndTrimming) {
    seedSession(kAlice, 100);
    start();
    const ChatMessage quoted = message(kAlice, QStringLiteral("q"), 1, QStringLiteral("quoted"));

    // No conversation open and no target: nowhere to send.
    bloc->dispatch(SendMessage{.text = QStringLiteral("hello")});
    settle();
    EXPECT_TRUE(service.callsOf("sendMessage").empty());

    select(kAlice);
    const auto arm = [&] {
        bloc->dispatch(ReplyMessage{quoted});
        bloc->dispatch(StartEdit{quoted});
        ASSERT_TRUE(state().replyingTo && state().editingMessage);
    };
    arm();
    bloc->dispatch(SendMessage{.text = QStringLiteral(" \t\n ")});
    settle();
    EXPECT_TRUE(service.callsOf("sendMessage").empty());
    EXPECT_TRUE(state().replyingTo && state().editingMessage);

    bloc->dispatch(SendMessage{.text = QStringLiteral("  hi  "), .replyToStanzaId = QStringLiteral("srv-q")});
    waitUntil([&] { return !state().replyingTo && !state().editingMessage; });
    EXPECT_THAT(service.callsOf("sendMessage"), ElementsAre("sendMessage(alice@example.org,   hi  , srv-q)"));

    // A reply from a notification for another conversation leaves the composer alone.
    arm();
    bloc->dispatch(SendMessage{.text = QStringLiteral("later"), .jid = kBob});
    waitUntil([&] { return service.callsOf("sendMessage").size() == 2; });
    settle();
    EXPECT_EQ(service.callsOf("sendMessage").back(), "sendMessage(bob@example.org, later, -)");
    EXPECT_TRUE(state().replyingTo && state().editingMessage);

    // The open conversation named explicitly counts as the composer's own send.
    bloc->dispatch(SendMessage{.text = QStringLiteral("now"), .jid = kAlice});
    waitUntil([&] { return !state().replyingTo && !state().editingMessage; });
}

TEST_F(ChatBlocTest, EditMessageNeedsATargetAndText) {
    seedSession(kAlice, 100);
    start();
    select(kAlice);

    bloc->dispatch(EditMessage{QStringLiteral("fixed")});
    settle();
    EXPECT_TRUE(service.callsOf("editMessage").empty());

    ChatMessage confirmed = message(kAlice, QStringLiteral("loc-1"), 1, QStringLiteral("fxied"), true);
    confirmed.stanzaId = QStringLiteral("srv-1");
    const ChatMessage unconfirmed = message(kAlice, QStringLiteral("loc-2"), 2, QStringLiteral("teh"), true);
    const ChatMessage quoted = message(kAlice, QStringLiteral("q"), 3, QStringLiteral("quoted"));

    bloc->dispatch(ReplyMessage{quoted});
    bloc->dispatch(StartEdit{confirmed});
    bloc->dispatch(EditMessage{QStringLiteral("   ")});
    settle();
    EXPECT_TRUE(service.callsOf("editMessage").empty());

    bloc->dispatch(EditMessage{QStringLiteral(" fixed ")});
    waitUntil([&] { return !state().editingMessage; });
    EXPECT_EQ(state().replyingTo, quoted);

    bloc->dispatch(StartEdit{unconfirmed});
    bloc->dispatch(EditMessage{QStringLiteral("the")});
    waitUntil([&] { return !state().editingMessage; });
    EXPECT_THAT(service.callsOf("editMessage"),
                ElementsAre("editMessage(alice@example.org,  fixed , srv-1, loc-1)",
                            "editMessage(alice@example.org, the, loc-2, loc-2)"));
}

TEST_F(ChatBlocTest, MediaAndVoiceGoToTheOpenConversation) {
    seedSession(kAlice, 100);
    start();
    ChatMessage quoted = message(kAlice, QStringLiteral("q"), 1, QStringLiteral("quoted"));
    quoted.stanzaId = QStringLiteral("srv-q");

    bloc->dispatch(SendVoiceMessage{QStringLiteral("/tmp/voice_1.m4a")});
    settle();
    EXPECT_TRUE(service.callsOf("sendVoiceMessage").empty());

    select(kAlice);
    bloc->dispatch(SendMedia{.bytes = QByteArray(), .fileName = QStringLiteral("empty.png")});
    settle();
    EXPECT_TRUE(service.callsOf("sendMedia").empty());

    bloc->dispatch(ReplyMessage{quoted});
    bloc->dispatch(SendMedia{QByteArray("PNG"), QStringLiteral("a.png"), QStringLiteral("image/png"),
                             QStringLiteral("/tmp/a.png")});
    waitUntil([&] { return !state().replyingTo; });
    EXPECT_THAT(service.callsOf("sendMedia"),
                ElementsAre("sendMedia(alice@example.org, PNG, a.png, /tmp/a.png, image/png, srv-q)"));

    // A failed voice message still closes the reply bar.
    bloc->dispatch(ReplyMessage{quoted});
    service.failing = {"sendVoiceMessage"};
    bloc->dispatch(SendVoiceMessage{QStringLiteral("/tmp/voice_2.m4a")});
    waitUntil([&] { return !state().replyingTo; });
    EXPECT_THAT(service.callsOf("sendVoiceMessage"),
                ElementsAre("sendVoiceMessage(alice@example.org, /tmp/voice_2.m4a)"));
}

TEST_F(ChatBlocTest, ConnectedRepublishesTheStoredPresence) {
    runTask(presenceStore.save(StoredPresence{.standardId = QStringLiteral("away"),
                                              .xStatus = QStringLiteral("Coffee"),
                                              .xstatusId = QStringLiteral("coffee"),
                                              .xstatusDesc = QStringLiteral("Espresso")}));
    start();

    service.state().add(XmppEvent{.type = XmppEventType::connected});
    waitUntil([&] { return state().ownPresence.has_value(); });
    EXPECT_EQ(state().connectionStatus, ConnectionStatus::connected);
    EXPECT_EQ(state().ownPresence->xStatus, QStringLiteral("Coffee"));
    EXPECT_THAT(service.callsOf("broadcastStatus"),
                ElementsAre("broadcastStatus(away, away, Coffee, -, Espresso, coffee)"));

    const std::vector<std::pair<XmppEventType, ConnectionStatus>> statuses = {
        {XmppEventType::reconnecting, ConnectionStatus::connecting},
        {XmppEventType::disconnected, ConnectionStatus::disconnected},
        {XmppEventType::connected, ConnectionStatus::connected},
        {XmppEventType::authFailed, ConnectionStatus::disconnected},
    };
    for (const auto &[type, status] : statuses) {
        service.state().add(XmppEvent{.type = type});
        waitUntil([&] { return state().connectionStatus == status; });
    }
}

TEST_F(ChatBlocTest, ConnectedWithNothingStoredPublishesNothing) {
    // A description alone is no presence of its own.
    runTask(presenceStore.save(StoredPresence{.xstatusDesc = QStringLiteral("orphan")}));
    start();
    service.state().add(XmppEvent{.type = XmppEventType::connected});
    waitUntil([&] { return state().ownPresence.has_value(); });
    EXPECT_EQ(*state().ownPresence, StoredPresence{});
    service.events().add(XmppEvent{.type = XmppEventType::subscriptionGranted, .peer = kAlice});
    settle();
    EXPECT_TRUE(service.callsOf("broadcastStatus").empty());
}

TEST_F(ChatBlocTest, SetOwnPresenceStoresAndPublishesWithTheCatalogueShow) {
    start();
    struct Case {
        std::optional<QString> standardId;
        std::string expectedShow;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("online"), "-"}, {QStringLiteral("lunch"), "xa"}, {QStringLiteral("dnd"), "dnd"},
        {QStringLiteral("no-such-status"), "-"}, {std::nullopt, "-"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(text(c.standardId));
        service.calls.clear();
        const SetOwnPresence event{.standardId = c.standardId,
                                   .xStatus = QStringLiteral("Party"),
                                   .birthday = true,
                                   .xstatusId = QStringLiteral("party")};
        bloc->dispatch(event);
        const StoredPresence expected{c.standardId, QStringLiteral("Party"), true, QStringLiteral("party"), std::nullopt};
        waitUntil([&] { return state().ownPresence == expected; });
        EXPECT_THAT(service.calls, ElementsAre("broadcastStatus(" + c.expectedShow + ", " + text(c.standardId)
                                               + ", Party, birthday, -, party)"));
        waitUntil([&] {
            return PresenceStore::decode(presenceSecrets.entries.value(PresenceStore::storageKey)) == expected;
        });
    }
}

TEST_F(ChatBlocTest, PresenceEventRefreshesTheList) {
    seedSession(kAlice, 100);
    start();
    const qint64 epoch = state().rosterEpoch;
    service.events().add(XmppEvent{.type = XmppEventType::presence, .peer = kAlice});
    waitUntil([&] { return state().rosterEpoch > epoch; });
}

TEST_F(ChatBlocTest, CreateChatStartsANewConversationAndKeepsAnExistingOne) {
    seedMessage(message(kAlice, QStringLiteral("a1"), 1000, QStringLiteral("last words")));
    await(db->bumpSessionActivity(kAlice, 1000, 3));
    start();

    bloc->dispatch(CreateChat{QStringLiteral("  Zoe ")});
    waitUntil([&] { return state().activeChatJid == QStringLiteral("zoe@example.org"); });
    const auto created = sessionOf(QStringLiteral("zoe@example.org"));
    ASSERT_TRUE(created);
    EXPECT_EQ(created->displayName, QStringLiteral("zoe"));
    EXPECT_GT(created->lastActivityAt, 1000);
    EXPECT_TRUE(service.called("subscribePresence(zoe@example.org)"));

    bloc->dispatch(CreateChat{kAlice});
    waitUntil([&] { return state().activeChatJid == kAlice; });
    const auto kept = sessionOf(kAlice);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->lastMessage, QStringLiteral("last words"));
    EXPECT_EQ(state().unreadBannerCount, 3);

    bloc->dispatch(CreateChat{QStringLiteral("   ")});
    settle();
    EXPECT_EQ(service.callsOf("subscribePresence").size(), 2u);
}

TEST_F(ChatBlocTest, StartReopensTheLastConversationIfItStillExists) {
    seedSession(kAlice, 100);
    seedSession(kBob, 200);
    await(db->setLastActiveChat(kBob));
    start();
    waitUntil([&] { return state().activeChatJid == kBob; });
    waitUntil([&] { return service.called("requestHistory(bob@example.org, -)"); });
}

TEST_F(ChatBlocTest, StartIgnoresALastConversationThatIsGone) {
    seedSession(kAlice, 100);
    await(db->setLastActiveChat(kCarol));
    start();
    settle();
    EXPECT_FALSE(state().activeChatJid);
    EXPECT_TRUE(service.callsOf("requestHistory").empty());
}

TEST_F(ChatBlocTest, NothingIsEmittedAfterClose) {
    seedSession(kAlice, 100);
    start();
    bool closed = false;
    auto listening = bloc->stream().listen([](const ChatState &) {}, [&] { closed = true; });
    runTask(bloc->close(), 1s);
    EXPECT_TRUE(closed);
    const ChatState last = state();

    service.state().add(XmppEvent{.type = XmppEventType::connected});
    service.events().add(XmppEvent{.type = XmppEventType::presence, .peer = kAlice});
    bloc->dispatch(ConnectionChanged{ConnectionStatus::connecting});
    await(db->bumpSessionActivity(kBob, 500));
    settle();
    EXPECT_EQ(state(), last);
}

} // namespace
} // namespace ostrel
