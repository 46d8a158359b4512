/*
 * Stateless rules behind the message field: each result depends only on the arguments, so the
 * caller passes the current flags, text and selection on every call.
 */
#include "presentation/chat/composer_rules.h"

#include <algorithm>

namespace ostrel {

QString composerHint(bool isSelf, bool editing, bool replying, const QString &peerName) {
    // Tested first, so the conversation with oneself keeps its hint even while editing or
    // replying.
    if (isSelf)
        return QStringLiteral("Write a note…");
    if (editing)
        return QStringLiteral("Edit message…");
    if (replying)
        return QStringLiteral("Reply to ") + peerName + QStringLiteral("…");
    return QStringLiteral("Message ") + peerName;
}

bool canSend(const QString &text) {
    return !text.trimmed().isEmpty();
}

// One press undoes one layer: with the menu open during an edit the result is CloseMenu, and
// CancelEdit follows only once plusMenuOpen is false.
ComposerEscape composerEscape(bool plusMenuOpen, bool recording, bool editing, bool replying) {
    if (plusMenuOpen)
        return ComposerEscape::CloseMenu;
    if (recording)
        return ComposerEscape::CancelRecording;
    if (editing)
        return ComposerEscape::CancelEdit;
    if (replying)
        return ComposerEscape::CancelReply;
    return ComposerEscape::NotMine;
}

QString typingNoticeFor(const QString &text) {
    return text.isEmpty() ? QStringLiteral("paused") : QStringLiteral("composing");
}

bool takesGlobalKey(const GlobalKey &key) {
    if (key.recording || !key.pressOrRepeat || key.fieldFocused || key.otherFieldFocused || key.overlayOpen ||
        key.withModifier || key.text.isEmpty())
        return false;
    // Control characters (Tab, Enter, Backspace, Escape, Delete) are not
    // text; a surrogate starts a character beyond them all.
    const char16_t first = key.text.at(0).unicode();
    return first > 31 && first != 127;
}

FieldEdit insertIntoField(const QString &text, qsizetype selectionStart, qsizetype selectionEnd,
                          const QString &inserted) {
    qsizetype start = selectionStart < 0 ? text.size() : std::min(selectionStart, text.size());
    qsizetype end = selectionEnd < 0 ? text.size() : std::min(selectionEnd, text.size());
    // Positions may come in either order; unswapped, the text between them would appear twice.
    // Replacing 4 to 1 of "hello" with "X" becomes 1 to 4 and gives "hXo", cursor 2.
    if (start > end)
        std::swap(start, end);
    return FieldEdit{text.left(start) + inserted + text.mid(end), start + inserted.size()};
}

} // namespace ostrel
