/*
 * Holds the message field's text and turns edits, submits, recordings and Escape into calls on the
 * current ChatViewModel. What the user types arrives through setText, while text set from here
 * goes through _replaceText, which also asks the view for cursor and focus. Typing states pass
 * through _sendTyping or _leaveTyping to _sendState, and a timer adds the paused state. Recording
 * runs as coroutines around one Recorder, with recording_ deciding whether a start, stop or cancel
 * does anything.
 */
#include "presentation/composer/composer_controller.h"

#include "presentation/chat/composer_rules.h"
#include "services/recorder.h"
#include "services/voice_recorder.h"

#include <QApplication>
#include <QDebug>
#include <QFileDialog>

namespace ostrel {

namespace {

const QString kComposing = QStringLiteral("composing");
const QString kPaused = QStringLiteral("paused");
const QString kActive = QStringLiteral("active");
const QString kGone = QStringLiteral("gone");

} // namespace

ComposerController::ComposerController(QObject *parent)
    : QObject(parent), recorder_(std::make_unique<VoiceRecorder>()) {
    // _sendTyping restarts this timer on each composing text, so paused goes out once, by default
    // 3000 ms after the last such change.
    typingTimer_.setSingleShot(true);
    typingTimer_.setInterval(kTypingPause);
    // chatJid_ is read when the timer fires, not when it starts. setChatJid stops the timer in the
    // same call that changes the jid, so a pause due for the old conversation cannot reach the new
    // one.
    connect(&typingTimer_, &QTimer::timeout, this, [this] { _sendState(chatJid_, kPaused); });
    secondsTicker_.setInterval(std::chrono::seconds(1));
    connect(&secondsTicker_, &QTimer::timeout, this, [this] {
        ++seconds_;
        Q_EMIT secondsChanged();
    });
}

ComposerController::~ComposerController() {
    _leaveTyping(chatJid_);
    // The chain's handler captures this, so it has to leave the chain before the composer is gone.
    // Token 0 means no handler is registered.
    if (escapeChain_ && escapeToken_ != 0)
        escapeChain_->remove(escapeToken_);
}

void ComposerController::setChat(ChatViewModel *chat) {
    if (chat == chat_)
        return;
    // Without this the old chat would still call _onTargetChanged, which reads from chat_, by then
    // the new one.
    if (chat_)
        disconnect(chat_, nullptr, this, nullptr);
    chat_ = chat;
    // Seeds the ids with the target already present, so the next composerTargetChanged reacts only
    // to a different one.
    editId_ = chat_ && chat_->editing() ? chat_->editId() : QString();
    replyId_ = chat_ && chat_->replying() ? chat_->replyId() : QString();
    if (chat_)
        connect(chat_, &ChatViewModel::composerTargetChanged, this, &ComposerController::_onTargetChanged);
    // A composer made while a message is being edited (the pane rebuilt for
    // another layout, say) goes on with that edit.
    if (!editId_.isEmpty())
        _replaceText(chat_->editBody(), static_cast<int>(chat_->editBody().size()));
    Q_EMIT chatChanged();
    Q_EMIT hintChanged();
}

void ComposerController::setChatJid(const QString &jid) {
    if (jid == chatJid_)
        return;
    // The new jid is stored before anything is sent, and the old one is kept for the notice: going
    // from A to B sends "gone" to A and then announces B. An empty old jid sends nothing.
    const QString left = std::exchange(chatJid_, jid);
    _leaveTyping(left);
    Q_EMIT chatJidChanged();
    Q_EMIT focusRequested();
}

void ComposerController::setPeerName(const QString &name) {
    if (name == peerName_)
        return;
    peerName_ = name;
    Q_EMIT hintChanged();
}

void ComposerController::setIsSelf(bool self) {
    if (self == isSelf_)
        return;
    isSelf_ = self;
    Q_EMIT hintChanged();
}

void ComposerController::setEscapeChain(EscapeChain *chain) {
    if (chain == escapeChain_)
        return;
    if (escapeChain_ && escapeToken_ != 0)
        escapeChain_->remove(escapeToken_);
    // Stays 0 when the new chain is null, so neither the destructor nor a later call removes a
    // handler that was never added.
    escapeToken_ = 0;
    escapeChain_ = chain;
    if (escapeChain_)
        escapeToken_ = escapeChain_->add([this] { return dismiss(); });
    Q_EMIT escapeChainChanged();
}

void ComposerController::setText(const QString &text) {
    // Also ends the round trip when the view reports back a text that _replaceText has just set:
    // it equals text_, so no typing notice follows.
    if (text == text_)
        return;
    text_ = text;
    Q_EMIT textChanged();
    if (!_editing())
        _sendTyping(text_);
}

bool ComposerController::canSend() const {
    return ostrel::canSend(text_);
}

QString ComposerController::hint() const {
    const bool editing = chat_ && chat_->editing();
    const bool replying = chat_ && chat_->replying();
    return composerHint(isSelf_, editing, replying, peerName_);
}

void ComposerController::setPlusMenuOpen(bool open) {
    if (open == plusMenuOpen_)
        return;
    plusMenuOpen_ = open;
    Q_EMIT plusMenuOpenChanged();
}

void ComposerController::setRecorder(std::unique_ptr<Recorder> recorder) {
    recorder_ = std::move(recorder);
}

void ComposerController::submit() {
    // A notice of typing due later would now be wrong: the text is sent.
    typingTimer_.stop();
    _sendState(chatJid_, kActive);
    if (chat_) {
        if (chat_->editing())
            chat_->editMessage(text_);
        else
            chat_->sendMessage(text_);
    }
    // Goes around setText, so emptying the field sends no typing notice after "active".
    _replaceText(QString(), 0);
}

void ComposerController::cancelTarget() {
    if (chat_)
        chat_->cancelReply();
}

void ComposerController::startRecording() {
    // Runs until its first wait; the rest continues on the event loop.
    _startRecording();
}

void ComposerController::sendRecording() {
    _stopRecording();
}

void ComposerController::cancelRecording() {
    _cancelRecording();
}

// Leaves secondsTicker_ stopped, so the bar stays at the given number.
void ComposerController::showSampleRecording(int seconds) {
    seconds_ = seconds;
    recording_ = true;
    setPlusMenuOpen(false);
    Q_EMIT secondsChanged();
    Q_EMIT recordingChanged();
}

void ComposerController::attach(bool imagesOnly) {
    if (chatJid_.isEmpty())
        return;
    // The file dialogs are widgets (on Linux the desktop portal's or the
    // toolkit's native dialog, through the platform theme).
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    const QString filter = imagesOnly ? QString::fromLatin1(kImageFilter) : QString();
    // Blocks until the dialog closes, and gives an empty path when the user cancels.
    const QString path = QFileDialog::getOpenFileName(nullptr, QString(), QString(), filter);
    if (!path.isEmpty())
        attachFile(path);
}

void ComposerController::attachFile(const QString &path) {
    if (!chat_ || chatJid_.isEmpty() || path.isEmpty())
        return;
    // The error comes back as text; an empty one means there is nothing to show.
    const QString error = chat_->sendFile(path);
    if (!error.isEmpty())
        Q_EMIT notice(error);
}

void ComposerController::insertSmiley(const QString &code, int selectionStart, int selectionEnd) {
    // The code is wrapped in colons, so "smile" goes in as ":smile:".
    const FieldEdit edit =
        insertIntoField(text_, selectionStart, selectionEnd, QLatin1Char(':') + code + QLatin1Char(':'));
    _replaceText(edit.text, static_cast<int>(edit.cursor));
    _sendTyping(text_);
}

void ComposerController::typeIn(const QString &characters, int selectionStart, int selectionEnd) {
    const FieldEdit edit = insertIntoField(text_, selectionStart, selectionEnd, characters);
    // Uses _replaceText rather than setText because the view must also learn where the cursor goes
    // after the insertion. That skips setText's typing notice, so it is sent below.
    _replaceText(edit.text, static_cast<int>(edit.cursor));
    if (!_editing())
        _sendTyping(text_);
}

bool ComposerController::dismiss() {
    const bool editing = chat_ && chat_->editing();
    const bool replying = chat_ && chat_->replying();
    // composerEscape picks one case from the four states, so each call undoes one thing and the
    // next needs another Escape.
    switch (composerEscape(plusMenuOpen_, recording_, editing, replying)) {
    case ComposerEscape::CloseMenu:
        setPlusMenuOpen(false);
        return true;
    case ComposerEscape::CancelRecording:
        cancelRecording();
        return true;
    case ComposerEscape::CancelEdit:
        chat_->cancelReply();
        // The field holds the edited message's body, so it is emptied along with the edit.
        // Cancelling a reply keeps what the user typed.
        _replaceText(QString(), 0);
        return true;
    case ComposerEscape::CancelReply:
        chat_->cancelReply();
        return true;
    case ComposerEscape::NotMine:
        break;
    }
    return false;
}

void ComposerController::_sendTyping(const QString &text) {
    if (chatJid_.isEmpty() || isSelf_)
        return;
    typingTimer_.stop();
    const QString notice = typingNoticeFor(text);
    _sendState(chatJid_, notice);
    // Only composing can turn into paused later. After another notice the timer stays stopped, as
    // left above.
    if (notice == kComposing)
        typingTimer_.start();
}

void ComposerController::_leaveTyping(const QString &jid) {
    typingTimer_.stop();
    _sendState(jid, kGone);
}

void ComposerController::_onTargetChanged() {
    const QString editId = chat_->editing() ? chat_->editId() : QString();
    const QString replyId = chat_->replying() ? chat_->replyId() : QString();
    // Only a different, non-empty id loads text. Going from "" to "m1" fills the field; a further
    // signal with "m1" still set keeps the user's half-made changes; going back to "" just updates
    // the stored id.
    const bool newEdit = editId != editId_ && !editId.isEmpty();
    const bool newReply = replyId != replyId_ && !replyId.isEmpty();
    // Stored before the signals below, so a nested call compares against the new target.
    editId_ = editId;
    replyId_ = replyId;
    if (newEdit) {
        const QString body = chat_->editBody();
        _replaceText(body, static_cast<int>(body.size()));
    } else if (newReply) {
        Q_EMIT focusRequested();
    }
    Q_EMIT hintChanged();
}

// textChanged comes before cursorRequested so that the view has the new text when it places the
// cursor. Cursor and focus are requested even when the text is the same.
void ComposerController::_replaceText(const QString &text, int cursor) {
    if (text != text_) {
        text_ = text;
        Q_EMIT textChanged();
    }
    Q_EMIT cursorRequested(cursor);
    Q_EMIT focusRequested();
}

void ComposerController::_sendState(const QString &jid, const QString &state) {
    // Callers need not check: without a chat or a jid the state is dropped.
    if (chat_ && !jid.isEmpty())
        chat_->sendChatStateTo(jid, state);
}

bool ComposerController::_editing() const {
    return chat_ && chat_->editing();
}

QCoro::Task<> ComposerController::_startRecording() {
    if (recording_ || startingRecording_ || !recorder_)
        co_return;
    if (!recorder_->hasPermission()) {
        Q_EMIT notice(QStringLiteral("Microphone permission denied"));
        co_return;
    }
    // Set before the wait, so a second press while the recorder is starting returns at the top.
    startingRecording_ = true;
    // The composer may be destroyed during the wait. Locals live on in the coroutine, but no
    // member may be touched until self has been checked.
    const QPointer<ComposerController> self(this);
    bool started = false;
    try {
        auto starting = recorder_->start();
        co_await std::move(starting);
        started = true;
    } catch (const std::exception &error) {
        qWarning().noquote() << "[composer]" << error.what();
    }
    if (!self)
        co_return;
    // Cleared on success and failure alike, so a failed start can be tried again.
    startingRecording_ = false;
    if (!started) {
        Q_EMIT notice(QStringLiteral("Could not start recording"));
        co_return;
    }
    recording_ = true;
    seconds_ = 0;
    setPlusMenuOpen(false);
    secondsTicker_.start();
    Q_EMIT secondsChanged();
    Q_EMIT recordingChanged();
}

QCoro::Task<> ComposerController::_stopRecording() {
    if (!recording_)
        co_return;
    secondsTicker_.stop();
    // Cleared before the wait, so a second send returns at once instead of stopping the recorder
    // twice.
    recording_ = false;
    Q_EMIT recordingChanged();
    // The message goes out even if the composer closes meanwhile.
    const QPointer<ChatViewModel> chat = chat_;
    QString path;
    try {
        auto stopping = recorder_->stop();
        path = co_await std::move(stopping);
    } catch (const std::exception &error) {
        qWarning().noquote() << "[composer]" << error.what();
    }
    // The path stays empty when stopping threw, and then nothing is sent.
    if (chat && !path.isEmpty())
        chat->sendVoiceMessage(path);
}

QCoro::Task<> ComposerController::_cancelRecording() {
    if (!recording_)
        co_return;
    secondsTicker_.stop();
    const QPointer<ComposerController> self(this);
    auto cancelling = recorder_->cancel();
    co_await std::move(cancelling);
    if (!self)
        co_return;
    // A send during the wait may already have cleared the flag, and then recordingChanged must not
    // go out again.
    if (recording_) {
        recording_ = false;
        Q_EMIT recordingChanged();
    }
}

} // namespace ostrel
