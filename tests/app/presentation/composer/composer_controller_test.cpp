/*
 * Drives a ComposerController against a real ChatViewModel whose outgoing services are replaced by
 * lambdas, and checks what leaves it. Chat states and dispatched events become short strings in
 * one shared log, so a test can compare their relative order as well as their content. Tests push
 * reply and edit targets in through the chat state and watch cursor, focus and notice requests
 * with signal spies. A scripted fake recorder stands in for the microphone. Typing-pause tests
 * need a running Qt event loop, which the qWait calls provide.
 */
#include "presentation/composer/composer_controller.h"

#include "fake_recorder.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;

namespace ostrel {
namespace {

using testing::FakeRecorder;

const QString kPeer = QStringLiteral("bob@x");
const QString kOwn = QStringLiteral("me@x");

// Derives the stanza id from the local id, so "m1" gets "s-m1" and the two can't be confused in an
// expectation. Fields not set here keep their defaults.
ChatMessage message(const QString &localId, const QString &body, bool outgoing) {
    ChatMessage m;
    m.localId = localId;
    m.stanzaId = "s-" + localId;
    m.chatJid = kPeer;
    m.body = body;
    m.isOutgoing = outgoing;
    return m;
}

// Flattens an event into one comparable log line. A send without a reply target ends in "reply -",
// so a missing target is visible in the text.
QString eventName(const ChatEvent &event) {
    if (const auto *send = std::get_if<SendMessage>(&event))
        return "SendMessage " + send->text + " reply " + send->replyToLocalId.value_or("-");
    if (const auto *edit = std::get_if<EditMessage>(&event))
        return "EditMessage " + edit->text;
    if (std::holds_alternative<CancelReply>(event))
        return QStringLiteral("CancelReply");
    if (const auto *voice = std::get_if<SendVoiceMessage>(&event))
        return "SendVoiceMessage " + voice->path;
    // Events without a case above are still logged, so an unexpected dispatch makes a log
    // comparison fail instead of passing unnoticed.
    return QStringLiteral("other");
}

// A composer on an open conversation with bob@x, its chat states and events
// in one log, in the order they left.
class ComposerTest : public ::testing::Test {
protected:
    ComposerTest() {
        ChatState state;
        state.ownJid = kOwn;
        ChatSession bob;
        bob.remoteJid = kPeer;
        state.sessions = {bob};
        state.activeChatJid = kPeer;
        state.activeMessages = {message("m2", "second", true), message("m1", "first", false)};
        // The conversation is in place before the composer is attached, so setChat already sees
        // bob@x as the active chat.
        chat.setState(state);

        composer = std::make_unique<ComposerController>();
        composer->setRecorder(std::make_unique<FakeRecorder>(recorderCalls, script));
        composer->setChat(&chat);
        composer->setChatJid(kPeer);
        composer->setPeerName(QStringLiteral("Bob"));
        // Tests start from an empty log, whatever the wiring above may have sent.
        log.clear();
    }

    // Swaps the recorder under a living composer. The new fake writes to the same call list, so
    // calls add up across recorders.
    void useRecorder(FakeRecorder::Script recorderScript) {
        composer->setRecorder(std::make_unique<FakeRecorder>(recorderCalls, recorderScript));
    }

    // Changes the two targets and keeps the rest of the state. Both are replaced on each call, so
    // passing only a reply also ends an edit.
    void setTarget(std::optional<ChatMessage> replying, std::optional<ChatMessage> editing) {
        ChatState state = chat.state();
        state.replyingTo = std::move(replying);
        state.editingMessage = std::move(editing);
        chat.setState(state);
    }

    // Must stay declared before chat and composer. Members are destroyed in reverse order, and the
    // composer's destructor still sends "gone" through chat into this log.
    QStringList log;
    // Shared with the fakes, so the calls stay readable after the composer has replaced or
    // destroyed its recorder.
    std::shared_ptr<QStringList> recorderCalls = std::make_shared<QStringList>();
    FakeRecorder::Script script;
    ChatViewModel chat{ChatViewModel::Services{
        .dispatch = [this](ChatEvent event) { log.append(eventName(event)); },
        .closeChat = [] {},
        .sendChatState = [this](const QString &jid, const QString &state) { log.append(state + " to " + jid); },
        .searchUsers = {},
        .uploadHost = {},
    }};
    // Held by pointer so that a test can destroy the composer early and look at what its
    // destructor sends.
    std::unique_ptr<ComposerController> composer;
};

TEST_F(ComposerTest, EveryChangeSaysComposingAndAnEmptyFieldSaysPaused) {
    composer->setTypingPause(50ms);
    composer->setText(QStringLiteral("h"));
    composer->setText(QStringLiteral("hi"));
    composer->setText(QString());
    EXPECT_EQ(log, (QStringList{"composing to bob@x", "composing to bob@x", "paused to bob@x"}));
    // The cleared field cancelled the pending pause: nothing more follows.
    QTest::qWait(150);
    EXPECT_EQ(log.size(), 3);
}

TEST_F(ComposerTest, TypingFallsSilentAfterThePause) {
    composer->setTypingPause(50ms);
    composer->setText(QStringLiteral("h"));
    ASSERT_EQ(log, QStringList{"composing to bob@x"});
    // The pause runs on a timer, so the event loop has to turn. The wait ends as soon as the
    // second entry arrives; 2000 ms is only the upper limit.
    EXPECT_TRUE(QTest::qWaitFor([&] { return log.size() == 2; }, 2000));
    EXPECT_EQ(log.last(), "paused to bob@x");
}

TEST_F(ComposerTest, NoTypingNoticesToOneselfOrWithoutAConversation) {
    composer->setIsSelf(true);
    composer->setText(QStringLiteral("note"));
    composer->setIsSelf(false);
    composer->setChatJid(QString());
    log.clear(); // the "gone" of leaving bob@x
    composer->setText(QStringLiteral("nobody"));
    EXPECT_TRUE(log.isEmpty()) << log.join(", ").toStdString();
}

TEST_F(ComposerTest, SubmitSaysActiveFirstThenSendsTheTextAsTypedAndClearsTheField) {
    setTarget(message("m1", "first", false), std::nullopt);
    composer->setText(QStringLiteral(" hi "));
    log.clear();
    QSignalSpy cursor(composer.get(), &ComposerController::cursorRequested);

    composer->submit();

    // The double spaces are the typed ones: "SendMessage " plus " hi " plus " reply m1". Trimming
    // the text would break this comparison.
    EXPECT_EQ(log, (QStringList{"active to bob@x", "SendMessage  hi  reply m1"}));
    EXPECT_EQ(composer->text(), "");
    ASSERT_EQ(cursor.size(), 1);
    EXPECT_EQ(cursor.at(0).at(0).toInt(), 0);
}

TEST_F(ComposerTest, SubmitWhileEditingSendsTheEdit) {
    setTarget(std::nullopt, message("m2", "second", true));
    composer->setText(QStringLiteral("second, fixed"));
    log.clear();
    composer->submit();
    EXPECT_EQ(log, (QStringList{"active to bob@x", "EditMessage second, fixed"}));
}

TEST_F(ComposerTest, EditingAnotherMessageFillsTheFieldWithItsBodyCursorAtTheEnd) {
    // The spies have to exist before the target is set, because the composer reacts within
    // setState and the signals would otherwise be missed.
    QSignalSpy cursor(composer.get(), &ComposerController::cursorRequested);
    QSignalSpy focus(composer.get(), &ComposerController::focusRequested);
    setTarget(std::nullopt, message("m2", "second", true));
    EXPECT_EQ(composer->text(), "second");
    ASSERT_EQ(cursor.size(), 1);
    // "second" has six characters, so position 6 is just behind the last one.
    EXPECT_EQ(cursor.at(0).at(0).toInt(), 6);
    EXPECT_EQ(focus.size(), 1);
    EXPECT_EQ(composer->hint(), "Edit message…");
    // Edits of the field while editing are no typing.
    composer->setText(QStringLiteral("second!"));
    EXPECT_TRUE(log.isEmpty()) << log.join(", ").toStdString();
}

TEST_F(ComposerTest, AComposerMadeDuringAnEditGoesOnWithIt) {
    setTarget(std::nullopt, message("m2", "second", true));
    ComposerController another;
    // No state change follows, so setChat itself has to pick up the edit already in progress.
    another.setChat(&chat);
    EXPECT_EQ(another.text(), "second");
}

TEST_F(ComposerTest, ANewReplyTargetOnlyRefocusesTheField) {
    composer->setText(QStringLiteral("draft"));
    QSignalSpy focus(composer.get(), &ComposerController::focusRequested);
    setTarget(message("m1", "first", false), std::nullopt);
    EXPECT_EQ(focus.size(), 1);
    // Unlike an edit, a reply has no text of its own to load, so the draft must survive.
    EXPECT_EQ(composer->text(), "draft");
    EXPECT_EQ(composer->hint(), "Reply to Bob…");
}

TEST_F(ComposerTest, LeavingAConversationSaysGoneToIt) {
    composer->setChatJid(QStringLiteral("carol@x"));
    EXPECT_EQ(log, QStringList{"gone to bob@x"});
    log.clear();
    // Destroying the composer counts as leaving too, and the notice goes to the current
    // conversation, not the first one.
    composer.reset();
    EXPECT_EQ(log, QStringList{"gone to carol@x"});
}

TEST_F(ComposerTest, LeavingCancelsThePendingPause) {
    composer->setTypingPause(50ms);
    composer->setText(QStringLiteral("h"));
    composer->setChatJid(QStringLiteral("carol@x"));
    // Waits past the 50 ms pause. A timer that outlived the switch would add a "paused" entry
    // after "gone".
    QTest::qWait(150);
    EXPECT_EQ(log, (QStringList{"composing to bob@x", "gone to bob@x"}));
}

TEST_F(ComposerTest, EscapeClosesTheMenuFirstThenCancelsTheReply) {
    setTarget(message("m1", "first", false), std::nullopt);
    composer->setPlusMenuOpen(true);
    EXPECT_TRUE(composer->dismiss());
    EXPECT_FALSE(composer->plusMenuOpen());
    EXPECT_TRUE(log.isEmpty());
    EXPECT_TRUE(composer->dismiss());
    EXPECT_EQ(log, QStringList{"CancelReply"});
    // The dispatch lambda only logs CancelReply and leaves the chat state alone, so the target is
    // removed by hand before checking that Escape has nothing left to dismiss.
    setTarget(std::nullopt, std::nullopt);
    EXPECT_FALSE(composer->dismiss());
}

TEST_F(ComposerTest, EscapeWhileEditingCancelsAndEmptiesTheField) {
    setTarget(std::nullopt, message("m2", "second", true));
    ASSERT_EQ(composer->text(), "second");
    EXPECT_TRUE(composer->dismiss());
    EXPECT_EQ(log, QStringList{"CancelReply"});
    // The edit target is still in the chat state here, so dismiss itself must empty the field
    // rather than wait for the state to change.
    EXPECT_EQ(composer->text(), "");
}

TEST_F(ComposerTest, TheCancelButtonKeepsTheFieldsText) {
    setTarget(std::nullopt, message("m2", "second", true));
    // Sends the same event as Escape but leaves the text in place, which is the difference between
    // the two ways out of an edit.
    composer->cancelTarget();
    EXPECT_EQ(log, QStringList{"CancelReply"});
    EXPECT_EQ(composer->text(), "second");
}

TEST_F(ComposerTest, TheComposerTakesItsPlaceInTheShellsEscapeChain) {
    EscapeChain chain;
    QSignalSpy closes(&chain, &EscapeChain::closeActiveChat);
    chain.setHasActiveChat(true);
    composer->setEscapeChain(&chain);
    composer->setPlusMenuOpen(true);
    chain.handle();
    EXPECT_FALSE(composer->plusMenuOpen());
    EXPECT_EQ(closes.size(), 0);
    // With the menu closed the composer has nothing to dismiss, so the chain moves on to closing
    // the chat.
    chain.handle();
    EXPECT_EQ(closes.size(), 1);
    // The chain outlives the composer here. The next handle must work without it and fall through
    // to closing the chat again.
    composer.reset();
    chain.handle();
    EXPECT_EQ(closes.size(), 2);
}

TEST_F(ComposerTest, ASmileyGoesOverTheSelectionAndCountsAsTyping) {
    composer->setText(QStringLiteral("I am sad"));
    log.clear();
    QSignalSpy cursor(composer.get(), &ComposerController::cursorRequested);
    // The range 5 to 8 covers "sad", with the end exclusive. ":smile:" is seven characters long,
    // so the cursor lands at 5 + 7 = 12.
    composer->insertSmiley(QStringLiteral("smile"), 5, 8);
    EXPECT_EQ(composer->text(), "I am :smile:");
    ASSERT_EQ(cursor.size(), 1);
    EXPECT_EQ(cursor.at(0).at(0).toInt(), 12);
    EXPECT_EQ(log, QStringList{"composing to bob@x"});
}

TEST_F(ComposerTest, RecordingStartsOnceClosesTheMenuAndSendsTheFile) {
    composer->setPlusMenuOpen(true);
    composer->startRecording();
    EXPECT_TRUE(composer->recording());
    EXPECT_EQ(composer->seconds(), 0);
    EXPECT_FALSE(composer->plusMenuOpen());

    // A second start during a recording must not reach the recorder, hence the single "start" in
    // the call list.
    composer->startRecording();
    EXPECT_EQ(recorderCalls->count("start"), 1);

    composer->sendRecording();
    EXPECT_FALSE(composer->recording());
    EXPECT_EQ(log, QStringList{"SendVoiceMessage /tmp/voice_1.m4a"});
}

TEST_F(ComposerTest, CancellingWithoutARecordingDoesNothing) {
    composer->cancelRecording();
    composer->sendRecording();
    // The recorder isn't even asked to cancel or stop when nothing is being recorded.
    EXPECT_TRUE(recorderCalls->isEmpty());
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(ComposerTest, EscapeCancelsARecordingBeforeTheReply) {
    setTarget(message("m1", "first", false), std::nullopt);
    composer->startRecording();
    ASSERT_TRUE(composer->recording());
    EXPECT_TRUE(composer->dismiss());
    EXPECT_FALSE(composer->recording());
    EXPECT_EQ(recorderCalls->last(), "cancel");
    // One Escape ends only the recording. The reply stays, since no CancelReply has been sent.
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(ComposerTest, ARecordingThatCannotStartSaysWhy) {
    // One spy covers both attempts, so the notices arrive in the order of the two recorders:
    // refused permission first, then the failed start.
    QSignalSpy notices(composer.get(), &ComposerController::notice);
    useRecorder({.permission = false});
    composer->startRecording();
    useRecorder({.startFails = true});
    composer->startRecording();
    EXPECT_FALSE(composer->recording());
    ASSERT_EQ(notices.size(), 2);
    EXPECT_EQ(notices.at(0).at(0).toString(), "Microphone permission denied");
    EXPECT_EQ(notices.at(1).at(0).toString(), "Could not start recording");
}

TEST_F(ComposerTest, AnAttachedFileThatCannotBeReadShowsTheReason) {
    QSignalSpy notices(composer.get(), &ComposerController::notice);
    composer->attachFile(QStringLiteral("/nonexistent/photo.png"));
    ASSERT_EQ(notices.size(), 1);
    // Checks only that the notice names the file, leaving the rest of the wording free.
    EXPECT_TRUE(notices.at(0).at(0).toString().contains("photo.png"));
    EXPECT_TRUE(log.isEmpty());
}

} // namespace
} // namespace ostrel
