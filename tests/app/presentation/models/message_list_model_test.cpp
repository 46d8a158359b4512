/*
 * Drives the message list model through successive message lists and checks the rows, their role
 * values and the row signals that lead from one list to the next. The lists are newest first, so
 * row 0 is the latest message. Tests of the diff clear the spies between two setMessages() calls
 * and compare signalsSeen() with an exact list. A message that goes away can stay on show while it
 * collapses, until finishExit() is called with its id, so ids() may hold more rows than the last
 * list given. The remaining tests set the account, the peer name or the unread count and read
 * single roles.
 */
#include "presentation/models/message_list_model.h"

#include "presentation/chat/day_label.h"

#include "model_change_test.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using Role = MessageListModel::Role;

// Milliseconds since the epoch for a local time in March 2026. The rows are expected to show local
// time too: at(5, 9, 7) must read back as "09:07" in any zone.
qint64 at(int day, int hour, int minute = 0) {
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute)).toMSecsSinceEpoch();
}

// id is 1 for every message, so localId is what tells them apart. It is also what MessageIdRole
// gives back, which lets ids() compare rows by these short names.
ChatMessage message(const QString &localId, qint64 timestamp, bool outgoing = false, const QString &body = "hello") {
    ChatMessage m;
    m.id = 1;
    m.chatJid = QStringLiteral("bob@x");
    m.localId = localId;
    m.body = body;
    m.timestamp = timestamp;
    m.isOutgoing = outgoing;
    return m;
}

// Newest first, as the chat state gives them: "m<count-1>" … "m0", a minute apart.
QList<ChatMessage> conversation(int count) {
    QList<ChatMessage> messages;
    messages.reserve(count);
    // Counting down puts the newest first. Timestamps rise by 1000 ms per index from 08:00, so
    // even 20000 messages end at about 13:33 on the same day and bring in no second day divider.
    for (int i = count - 1; i >= 0; --i)
        messages.append(message(QStringLiteral("m%1").arg(i), at(5, 8) + i * 1000));
    return messages;
}

class MessageListModelTest : public ModelChangeTest<MessageListModel> {
protected:
    // Another conversation in between forgets the rows and their animations.
    void startOver() {
        // The jid has to change before the list is emptied: the model then takes the empty list
        // for a closed conversation and drops the rows at once. In the other order they could
        // linger as collapsing rows and leak into the next case. The null jid at the end leaves no
        // conversation active.
        model.setActiveChatJid(QStringLiteral("elsewhere@x"));
        model.setMessages({});
        model.setActiveChatJid(QString());
    }

    QVariant value(int row, Role role) const { return model.data(model.index(row), role); }

    QStringList ids() const {
        QStringList result;
        for (int row = 0; row < model.rowCount(); ++row)
            result.append(value(row, Role::MessageIdRole).toString());
        return result;
    }

    // Insertions, removals, moves and changes since the last clearSpies, as
    // "insert 0-0" etc.; a reset counts as a failure of the diff.
    QStringList signalsSeen() const {
        // The result is grouped by kind and not by time: inserts, removes, moves, changes, then
        // resets. An expected list therefore says nothing about which kind of signal came first.
        // Arguments 1 and 2 of an insert or a remove are its first and last row, both inclusive.
        QStringList seen;
        for (const auto &args : inserts)
            seen.append(QStringLiteral("insert %1-%2").arg(args.at(1).toInt()).arg(args.at(2).toInt()));
        for (const auto &args : removes)
            seen.append(QStringLiteral("remove %1-%2").arg(args.at(1).toInt()).arg(args.at(2).toInt()));
        // Argument 1 is the first row moved and argument 4 the row it is put in front of; 3 is the
        // parent of the destination. Row 2 going to the top reads "move 2>0".
        for (const auto &args : moves)
            seen.append(QStringLiteral("move %1>%2").arg(args.at(1).toInt()).arg(args.at(4).toInt()));
        // Only the top left index is recorded, so a change that spans several rows would show up
        // as its first row alone.
        for (const auto &args : changes)
            seen.append(QStringLiteral("change %1").arg(args.at(0).value<QModelIndex>().row()));
        for (int i = 0; i < resets.count(); ++i)
            seen.append(QStringLiteral("reset"));
        return seen;
    }
};

TEST_F(MessageListModelTest, EachKindOfChangeIsTheRowSignalOfThatChange) {
    // Each case starts from c, b, a at rows 0, 1, 2, with a as the oldest row and so the one with
    // the day divider.
    const QList<ChatMessage> start{message("c", at(5, 10)), message("b", at(5, 9)), message("a", at(5, 8))};
    ChatMessage edited = start[1];
    edited.body = "corrected";
    edited.isEdited = true;
    ChatMessage delivered = start[0];
    delivered.deliveryStatus = ChatMessage::kDisplayed;
    // A retracted message is still in the list passed in, yet its row is expected to leave just as
    // a deleted one does.
    ChatMessage retracted = start[1];
    retracted.retract();
    ChatMessage corrected = start[2]; // the server's time puts it last
    corrected.timestamp = at(5, 11);

    // Some changes hit a row whose message stayed the same, because the day divider belongs to the
    // oldest row of a day. In "an older page" a gives the divider up to x, hence "change 2". In "a
    // corrected time" a moves to the top and changes there, while b becomes the oldest and takes
    // the divider at row 2. In the two cases where b leaves, "change 1" is the start of its
    // collapse and "remove 1-1" its end.
    const struct {
        const char *name;
        QList<ChatMessage> next;
        QStringList expectedSignals;
        QStringList expectedIds;
    } cases[] = {
        {"a new message", {message("d", at(5, 11)), start[0], start[1], start[2]}, {"insert 0-0"}, {"d", "c", "b", "a"}},
        {"an older page", {start[0], start[1], start[2], message("y", at(5, 7)), message("x", at(5, 6))},
         {"insert 3-4", "change 2"}, {"c", "b", "a", "y", "x"}},
        {"an edit", {start[0], edited, start[2]}, {"change 1"}, {"c", "b", "a"}},
        {"a delivery mark", {delivered, start[1], start[2]}, {"change 0"}, {"c", "b", "a"}},
        // A message that goes away first collapses, then its row leaves.
        {"a deletion", {start[0], start[2]}, {"remove 1-1", "change 1"}, {"c", "a"}},
        {"a retraction", {start[0], retracted, start[2]}, {"remove 1-1", "change 1"}, {"c", "a"}},
        {"a corrected time", {corrected, start[0], start[1]}, {"move 2>0", "change 0", "change 2"}, {"a", "c", "b"}},
        {"nothing", start, {}, {"c", "b", "a"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        model.setMessages(start);
        clearSpies();
        model.setMessages(c.next);
        // Called in every case, also where b isn't leaving. There it must do nothing, as the empty
        // signal list of "nothing" shows.
        model.finishExit("b");
        EXPECT_EQ(signalsSeen(), c.expectedSignals);
        EXPECT_EQ(ids(), c.expectedIds);
        startOver();
    }
}

TEST_F(MessageListModelTest, TheNewestMessageArrivesAndAnEditFlashesWhileAGoneOneCollapses) {
    const QList<ChatMessage> start{message("b", at(5, 9)), message("a", at(5, 8))};
    model.setMessages({start[1]});
    model.setMessages(start); // from one message to two: the new newest arrives
    EXPECT_TRUE(value(0, Role::ArrivingRole).toBool());
    // The arriving mark stays until the end of the animation is reported under the message's id.
    model.finishArrival("b");
    EXPECT_FALSE(value(0, Role::ArrivingRole).toBool());

    ChatMessage edited = start[1];
    edited.body = "corrected";
    // Only the body differs, isEdited is left unset, and that is enough to make the row flash. The
    // unchanged row 0 must not flash along with it.
    model.setMessages({start[0], edited});
    EXPECT_TRUE(value(1, Role::EditFlashRole).toBool());
    EXPECT_FALSE(value(0, Role::EditFlashRole).toBool());

    model.setMessages({edited}); // "b" deleted elsewhere
    // b is no longer in the list but keeps row 0 while it collapses. Whoever maps rows to messages
    // must allow for such extra rows until finishExit().
    EXPECT_EQ(ids(), (QStringList{"b", "a"}));
    EXPECT_TRUE(value(0, Role::ExitingRole).toBool());
    EXPECT_FALSE(value(0, Role::StartsNewDayRole).toBool());
    model.finishExit("b");
    EXPECT_EQ(ids(), QStringList{"a"});
}

TEST_F(MessageListModelTest, AMessageLeavingTheLoadedWindowAtItsOldEndGoesWithoutCollapsing) {
    const QList<ChatMessage> window{message("c", at(5, 10)), message("b", at(5, 9)), message("a", at(5, 8))};
    // In windowed mode the list is taken as a slice of a longer history, so an oldest message that
    // drops out wasn't deleted and needs no collapse. No finishExit() is called here, and its row
    // must be gone all the same.
    model.setWindowed(true);
    model.setMessages(window);
    clearSpies();
    model.setMessages({message("d", at(5, 11)), window[0], window[1]});
    // The remove is numbered before d goes in: a is still row 2 then, and would be row 3
    // afterwards. Once d is in, b stands at row 2 as the oldest row left and takes over the day
    // divider, hence "change 2".
    EXPECT_EQ(signalsSeen(), (QStringList{"insert 0-0", "remove 2-2", "change 2"}));
    EXPECT_EQ(ids(), (QStringList{"d", "c", "b"}));
}

TEST_F(MessageListModelTest, ClosingTheConversationOrALongListGoingAtOnceCollapsesNothing) {
    model.setActiveChatJid(QStringLiteral("bob@x"));
    model.setMessages(conversation(3));
    // Clearing the jid first marks the empty list that follows as a closed conversation and not as
    // three deletions, so no row is kept back to collapse.
    model.setActiveChatJid(QString());
    model.setMessages({});
    EXPECT_EQ(model.rowCount(), 0);

    model.setActiveChatJid(QStringLiteral("bob@x"));
    QList<ChatMessage> messages = conversation(100);
    model.setMessages(messages);
    // The older 50 of 100 rows go in one step, with the conversation still open and no windowed
    // mode. The count must be 50 at once, so none of them may wait for a finishExit().
    model.setMessages(messages.mid(0, 50));
    EXPECT_EQ(model.rowCount(), 50);
}

TEST_F(MessageListModelTest, RowsNameTheSenderAndCutTheirTextIntoLinksAndSmileys) {
    model.setOwnJid(QStringLiteral("alice@x"));
    model.setPeerName(QStringLiteral("Bob"));
    model.setMessages({message("b", at(5, 9), true, "see https://x.org :smile:"), message("a", at(5, 8))});
    // An own row says "you" but takes its initial from the account address, alice@x. The other row
    // takes both its name and its initial from the peer name.
    EXPECT_EQ(value(0, Role::SenderRole).toString(), "you");
    EXPECT_EQ(value(0, Role::AvatarInitialRole).toString(), "A");
    EXPECT_EQ(value(1, Role::SenderRole).toString(), "Bob");
    EXPECT_EQ(value(1, Role::AvatarInitialRole).toString(), "B");
    EXPECT_TRUE(value(0, Role::HasSmileysRole).toBool());
    EXPECT_FALSE(value(1, Role::HasSmileysRole).toBool());
    QStringList kinds;
    // A key that a run doesn't have reads as an empty string, so text and code can be joined
    // without asking which of them is set. The blank between the link and the smiley is a run of
    // its own, so no character of the body gets lost.
    for (const QVariant &run : value(0, Role::TextRunsRole).toList())
        kinds.append(run.toMap().value("kind").toString() + ":" + run.toMap().value("text").toString() +
                     run.toMap().value("code").toString());
    EXPECT_EQ(kinds, (QStringList{"text:see ", "link:https://x.org", "text: ", "smiley:smile"}));
}

TEST_F(MessageListModelTest, RowsShowTheEditedTextAndTheirDeliveryStatus) {
    ChatMessage mine = message("a", at(5, 9, 7), true, "first");
    model.setMessages({mine});
    EXPECT_EQ(value(0, Role::TextRole).toString(), "first");
    EXPECT_FALSE(value(0, Role::IsEditedRole).toBool());
    EXPECT_TRUE(value(0, Role::IsOwnRole).toBool());
    EXPECT_EQ(value(0, Role::TimeTextRole).toString(), "09:07");

    mine.body = "second";
    mine.isEdited = true;
    // The one status feeds two roles, the plain number and the failed flag, and both are checked
    // below.
    mine.deliveryStatus = ChatMessage::kFailed;
    model.setMessages({mine});
    EXPECT_EQ(value(0, Role::TextRole).toString(), "second");
    EXPECT_TRUE(value(0, Role::IsEditedRole).toBool());
    EXPECT_EQ(value(0, Role::DeliveryStatusRole).toLongLong(), ChatMessage::kFailed);
    EXPECT_TRUE(value(0, Role::IsFailedRole).toBool());
}

TEST_F(MessageListModelTest, ThousandsOfRowsTakeOneSignalForANewOrChangedMessage) {
    QList<ChatMessage> messages = conversation(20000);
    model.setMessages(messages);
    ASSERT_EQ(model.rowCount(), 20000);
    clearSpies();

    // 23:00 is later than the whole conversation but on the same day, so the row below has no
    // divider to gain or lose and the insert stays the only signal.
    messages.prepend(message("new", at(5, 23)));
    model.setMessages(messages);
    EXPECT_EQ(signalsSeen(), QStringList{"insert 0-0"});
    EXPECT_EQ(value(0, Role::MessageIdRole).toString(), "new");

    clearSpies();
    // The list already has "new" at its front, so list index and row number are the same.
    messages[12345].body = "changed";
    model.setMessages(messages);
    EXPECT_EQ(signalsSeen(), QStringList{"change 12345"});
    EXPECT_EQ(model.rowCount(), 20001);
}

TEST_F(MessageListModelTest, TwoRecordsWithOneIdStayTwoRows) {
    const QList<ChatMessage> start{message("c", at(5, 10)), message("b", at(5, 9)), message("a", at(5, 8))};
    model.setMessages(start);
    // The second b, at 09:30, goes between c at 10:00 and the first b at 09:00. An id alone can't
    // identify a row here, so a diff that looked rows up by id only would merge the two.
    model.setMessages({start[0], message("b", at(5, 9, 30)), start[1], start[2]});
    EXPECT_EQ(ids(), (QStringList{"c", "b", "b", "a"}));
    // Now a is there twice and both b records are gone. One finishExit() call has to be enough for
    // neither b to be left.
    model.setMessages({message("a", at(5, 11)), start[0], start[2]});
    model.finishExit("b");
    EXPECT_EQ(ids(), (QStringList{"a", "c", "a"}));
    model.setMessages(start);
    EXPECT_EQ(ids(), (QStringList{"c", "b", "a"}));
    // This test never clears the spies, so the single reset is the total over all four
    // setMessages() calls, the first fill included.
    EXPECT_EQ(resets.count(), 1);
}

TEST_F(MessageListModelTest, AnotherConversationReplacesTheRowsAtOnce) {
    model.setMessages(conversation(3));
    clearSpies();
    ChatMessage other = message("m1", at(5, 8)); // the same id in another conversation
    // No active jid is set in this test, so the chat jid inside the messages is what tells the two
    // conversations apart. Without it this m1 would pass for the m1 already shown.
    other.chatJid = "carol@x";
    model.setMessages({other});
    EXPECT_EQ(signalsSeen(), QStringList{"reset"});
    EXPECT_EQ(model.rowCount(), 1);
}

TEST_F(MessageListModelTest, ADayDividerStandsAboveTheFirstMessageOfEachDay) {
    model.setMessages({message("d", at(6, 9)), message("c", at(6, 8)), message("b", at(5, 23, 59)), message("a", at(5, 8))});
    // Rows run from new to old, so the first message of a day is the last of its rows: c at row 1
    // for day 6 and a at row 3 for day 5. b at 23:59 and c nine hours later still fall on
    // different days.
    const QList<bool> expected{false, true, false, true};
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(value(row, Role::StartsNewDayRole).toBool(), expected[row]) << row;
    EXPECT_EQ(value(1, Role::DayLabelRole).toString(), dayLabel(at(6, 8)));
    EXPECT_EQ(value(3, Role::DayLabelRole).toString(), dayLabel(at(5, 8)));

    // A message of a new day gets the divider; the row below keeps its own.
    clearSpies();
    model.setMessages({message("e", at(7, 1)), message("d", at(6, 9)), message("c", at(6, 8)), message("b", at(5, 23, 59)),
                       message("a", at(5, 8))});
    EXPECT_EQ(signalsSeen(), QStringList{"insert 0-0"});
    EXPECT_TRUE(value(0, Role::StartsNewDayRole).toBool());
}

TEST_F(MessageListModelTest, TheNewMessagesDividerStandsAboveTheOldestUnreadIncomingMessage) {
    // Newest first: in, out, in, in, in; three unread.
    model.setMessages({message("e", at(5, 14)), message("d", at(5, 13), true), message("c", at(5, 12)),
                       message("b", at(5, 11)), message("a", at(5, 10))});
    model.setUnreadBannerCount(3);
    // Own messages don't use up the count. From the newest down the three unread ones are e, c and
    // b, with the outgoing d skipped, so the divider belongs to b at row 3 and not to c at row 2.
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(value(row, Role::ShowsNewMessagesDividerRole).toBool(), row == 3) << row;

    clearSpies();
    model.setUnreadBannerCount(0);
    // Only the row that carried the divider reports a change; the other four have nothing to
    // redraw.
    EXPECT_EQ(signalsSeen(), QStringList{"change 3"});
    EXPECT_FALSE(value(3, Role::ShowsNewMessagesDividerRole).toBool());
}

TEST_F(MessageListModelTest, APeersMarkupStaysTextAndLinksBecomeAnchors) {
    model.setMessages({message("a", at(5, 8), false, "<b>bold</b> see https://example.org/x")});
    const QString rich = value(0, Role::RichTextRole).toString();
    // The rich text is itself markup, so the peer's angle brackets must come out escaped, while
    // the address is turned into an anchor. TextRole still gives the body exactly as it was
    // received.
    EXPECT_FALSE(rich.contains("<b>"));
    EXPECT_TRUE(rich.contains("&lt;b&gt;bold&lt;/b&gt;"));
    EXPECT_TRUE(rich.contains("href=\"https://example.org/x\""));
    EXPECT_EQ(value(0, Role::TextRole).toString(), "<b>bold</b> see https://example.org/x");
}

TEST_F(MessageListModelTest, ARowQuotesTheMessageItRepliesToWhileThatIsShown) {
    ChatMessage original = message("orig", at(5, 8), true, "the question");
    // The reply finds this message by its stanza id. The dangling one points to a local id that no
    // loaded message has, so it is shown without a quote instead of with an empty one.
    original.stanzaId = "s-1";
    ChatMessage reply = message("reply", at(5, 9), false, "the answer");
    reply.replyToStanzaId = "s-1";
    ChatMessage dangling = message("dangling", at(5, 10));
    dangling.replyToLocalId = "not-loaded";
    model.setMessages({dangling, reply, original});
    EXPECT_FALSE(value(0, Role::HasReplyQuoteRole).toBool());
    EXPECT_TRUE(value(1, Role::HasReplyQuoteRole).toBool());
    EXPECT_EQ(value(1, Role::ReplyQuoteTextRole).toString(), "the question");
    EXPECT_TRUE(value(1, Role::ReplyQuoteIsOwnRole).toBool());

    // The quoted message retracted: its row goes and the quote with it.
    clearSpies();
    original.retract();
    model.setMessages({dangling, reply, original});
    // Row 1 changes because it loses its quote, row 2 because the original starts to collapse. The
    // row itself is still there at this point.
    EXPECT_EQ(signalsSeen(), (QStringList{"change 1", "change 2"}));
    // Once its collapse ends, the answer is the oldest row and starts the day.
    clearSpies();
    model.finishExit("orig");
    EXPECT_EQ(signalsSeen(), (QStringList{"remove 2-2", "change 1"}));
    EXPECT_TRUE(value(1, Role::StartsNewDayRole).toBool());
    EXPECT_FALSE(value(1, Role::HasReplyQuoteRole).toBool());
}

TEST_F(MessageListModelTest, AttachmentsTellTheirKindAndName) {
    const struct {
        QString url;
        std::optional<QString> mime;
        QString kind;
        QString fileName;
    } cases[] = {
        {"https://up.x/a/photo.JPG", std::nullopt, "image", "photo.JPG"},
        {"https://up.x/a/voice.m4a", QString("audio/mp4"), "audio", "voice.m4a"},
        {"https://up.x/a/clip", QString("video/webm"), "video", "clip"},
        {"https://up.x/a/report.pdf", QString("application/pdf"), "file", "report.pdf"},
        {"", std::nullopt, "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        ChatMessage m = message("a", at(5, 8));
        // For the empty url the field stays unset, which makes the last case a message with no
        // attachment; its url, kind and file name must all read as empty.
        if (!c.url.isEmpty())
            m.attachmentUrl = c.url;
        m.attachmentMime = c.mime;
        model.setMessages({m});
        EXPECT_EQ(value(0, Role::AttachmentUrlRole).toString(), c.url);
        EXPECT_EQ(value(0, Role::AttachmentKindRole).toString(), c.kind);
        EXPECT_EQ(value(0, Role::AttachmentFileNameRole).toString(), c.fileName);
        model.setMessages({});
    }
}

TEST_F(MessageListModelTest, OwnInitialComesFromTheAccountAddress) {
    QSignalSpy initial(&model, &MessageListModel::ownInitialChanged);
    // With no address set there is still a letter to show. Setting the address replaces it by the
    // first letter of alice in upper case and signals once.
    EXPECT_EQ(model.ownInitial(), "Y");
    model.setOwnJid(QString("alice@ostrel.chat"));
    EXPECT_EQ(model.ownInitial(), "A");
    EXPECT_EQ(initial.count(), 1);
}

} // namespace
} // namespace ostrel
