#pragma once

#include <QList>
#include <QString>

namespace ostrel {

// A piece of a message body as a row draws it: plain text, a web link, or a
// known smiley.
struct MessageTextRun {
    enum class Kind { Text, Link, Smiley };
    Kind kind = Kind::Text;
    QString text; // the text shown; for a smiley its code
    QString url;  // a link's address; "" otherwise
    bool operator==(const MessageTextRun &) const = default;
};

// Splits a body into smileys first, then the links in the text between them;
// joining the texts (a smiley as ":code:") gives the body back.
QList<MessageTextRun> messageTextRuns(const QString &body);

} // namespace ostrel
