#pragma once

#include "presentation/models/chat_view_model.h"
#include "presentation/shell/escape_chain.h"

#include <QCoro/QCoroTask>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>
#include <memory>

namespace ostrel {

class Recorder;

// The composer's state and decisions; its view only draws them and forwards
// the user's actions. Owns the field's text: the view shows `text`, reports
// every edit the user makes through setText, and moves the cursor or the
// focus when asked to. Sends the typing notices, submits and edits through
// App.chat, records voice messages, and takes its part of Escape.
class ComposerController : public QObject {
    Q_OBJECT
    Q_PROPERTY(ostrel::ChatViewModel *chat READ chat WRITE setChat NOTIFY chatChanged)
    // The composer's conversation ("" for none), its peer's name, and whether
    // it is the conversation with oneself.
    Q_PROPERTY(QString chatJid READ chatJid WRITE setChatJid NOTIFY chatJidChanged)
    Q_PROPERTY(QString peerName READ peerName WRITE setPeerName NOTIFY hintChanged)
    Q_PROPERTY(bool isSelf READ isSelf WRITE setIsSelf NOTIFY hintChanged)
    // The shell's Escape chain; the composer's handler is in it while both exist.
    Q_PROPERTY(ostrel::EscapeChain *escapeChain READ escapeChain WRITE setEscapeChain NOTIFY
                   escapeChainChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool canSend READ canSend NOTIFY textChanged)
    Q_PROPERTY(QString hint READ hint NOTIFY hintChanged)
    Q_PROPERTY(bool plusMenuOpen READ plusMenuOpen WRITE setPlusMenuOpen NOTIFY plusMenuOpenChanged)
    Q_PROPERTY(bool recording READ recording NOTIFY recordingChanged)
    Q_PROPERTY(int seconds READ seconds NOTIFY secondsChanged)

public:
    static constexpr std::chrono::milliseconds kTypingPause{3000};
    static constexpr const char *kImageFilter = "Image (*.png *.jpg *.jpeg *.gif *.webp *.heic)";

    explicit ComposerController(QObject *parent = nullptr);
    ~ComposerController() override;

    ChatViewModel *chat() const { return chat_; }
    void setChat(ChatViewModel *chat);
    QString chatJid() const { return chatJid_; }
    void setChatJid(const QString &jid);
    QString peerName() const { return peerName_; }
    void setPeerName(const QString &name);
    bool isSelf() const { return isSelf_; }
    void setIsSelf(bool self);
    EscapeChain *escapeChain() const { return escapeChain_; }
    void setEscapeChain(EscapeChain *chain);

    QString text() const { return text_; }
    // The user changed the field's text.
    void setText(const QString &text);
    bool canSend() const;
    QString hint() const;
    bool plusMenuOpen() const { return plusMenuOpen_; }
    void setPlusMenuOpen(bool open);
    bool recording() const { return recording_; }
    int seconds() const { return seconds_; }

    // Replaces the voice recorder (tests use a scripted one).
    void setRecorder(std::unique_ptr<Recorder> recorder);
    // How long after the last change the peer is told typing paused.
    void setTypingPause(std::chrono::milliseconds pause) { typingTimer_.setInterval(pause); }

    // Enter or the send button: "active", then the message or its edit, then
    // an empty field. Blank texts are dropped by the chat controller.
    Q_INVOKABLE void submit();
    // The reply or edit bar's "Cancel" (the field keeps its text).
    Q_INVOKABLE void cancelTarget();
    Q_INVOKABLE void togglePlusMenu() { setPlusMenuOpen(!plusMenuOpen_); }

    Q_INVOKABLE void startRecording();
    Q_INVOKABLE void sendRecording();
    Q_INVOKABLE void cancelRecording();

    // The recording bar as it looks `seconds` into a recording, with no
    // microphone involved (the screen gallery).
    Q_INVOKABLE void showSampleRecording(int seconds);

    // Asks for a file (images only, or any) and sends it.
    Q_INVOKABLE void attach(bool imagesOnly);
    // Sends a chosen file; a failure shows as a notice.
    Q_INVOKABLE void attachFile(const QString &path);

    // A smiley picked in the picker goes over the field's selection.
    Q_INVOKABLE void insertSmiley(const QString &code, int selectionStart, int selectionEnd);
    // A key typed elsewhere in the window goes over the field's selection.
    Q_INVOKABLE void typeIn(const QString &characters, int selectionStart, int selectionEnd);

    // The composer's part of Escape: true when it dismissed something.
    Q_INVOKABLE bool dismiss();

Q_SIGNALS:
    void chatChanged();
    void chatJidChanged();
    void escapeChainChanged();
    void textChanged();
    void hintChanged();
    void plusMenuOpenChanged();
    void recordingChanged();
    void secondsChanged();
    // The view puts the field's cursor at `position` (after `text` changed).
    void cursorRequested(int position);
    void focusRequested();
    // A short message for a snack bar.
    void notice(const QString &text);

private:
    void _sendTyping(const QString &text);
    void _leaveTyping(const QString &jid);
    void _onTargetChanged();
    void _replaceText(const QString &text, int cursor);
    void _sendState(const QString &jid, const QString &state);
    bool _editing() const;
    QCoro::Task<> _startRecording();
    QCoro::Task<> _stopRecording();
    QCoro::Task<> _cancelRecording();

    QPointer<ChatViewModel> chat_;
    QString chatJid_;
    QString peerName_;
    bool isSelf_ = false;
    QPointer<EscapeChain> escapeChain_;
    int escapeToken_ = 0;

    QString text_;
    bool plusMenuOpen_ = false;
    bool recording_ = false;
    bool startingRecording_ = false;
    int seconds_ = 0;
    std::unique_ptr<Recorder> recorder_;

    // Compared on every change of the chat's composer target.
    QString editId_;
    QString replyId_;

    QTimer typingTimer_;
    QTimer secondsTicker_;
};

} // namespace ostrel
