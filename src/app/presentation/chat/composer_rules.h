#pragma once

#include <QString>

namespace ostrel {

// The composer's decisions that need no window.

// The message field's hint.
QString composerHint(bool isSelf, bool editing, bool replying, const QString &peerName);

// The send button is enabled only for text that is not blank. (Enter submits
// whatever the field holds; blank texts are dropped further on.)
bool canSend(const QString &text);

// What Escape does in the composer, the first that applies.
enum class ComposerEscape { CloseMenu, CancelRecording, CancelEdit, CancelReply, NotMine };
ComposerEscape composerEscape(bool plusMenuOpen, bool recording, bool editing, bool replying);

// The chat state a change of the field's text announces: "composing" while
// there is text, "paused" once it is empty.
QString typingNoticeFor(const QString &text);

// A key press seen anywhere in the window, as far as typing into the message
// field is concerned.
struct GlobalKey {
    QString text;               // the characters the key produces
    bool pressOrRepeat = true;  // key down or auto-repeat, not a release
    bool withModifier = false;  // Control, Meta/Command or Alt held
    bool fieldFocused = false;  // the message field already has focus
    bool otherFieldFocused = false;
    bool overlayOpen = false;   // a dialog or popup above the conversation
    bool recording = false;
};
// Whether the key is taken into the message field.
bool takesGlobalKey(const GlobalKey &key);

// The field after inserting `inserted` over the selection (clamped to the
// text; at its end when there is none, given as negative positions), with
// the cursor after the insertion.
struct FieldEdit {
    QString text;
    qsizetype cursor = 0;
};
FieldEdit insertIntoField(const QString &text, qsizetype selectionStart, qsizetype selectionEnd,
                          const QString &inserted);

} // namespace ostrel
