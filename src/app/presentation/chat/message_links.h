#pragma once

#include <QList>
#include <QString>

namespace ostrel {

// A piece of a message body: plain text, or a web link with its address.
struct TextRun {
    QString text;
    bool isLink = false;
    QString url; // the link's address; "" for plain text

    bool operator==(const TextRun &) const = default;
};

// Splits a body into plain runs and links. Only http:// and https://
// addresses become links; punctuation that ends a sentence (".,;:!?" and an
// unmatched closing bracket or quote) stays outside the link. Joining the
// runs' texts gives the body back unchanged.
QList<TextRun> splitLinks(const QString &body);

// The body as rich text for a text view that renders HTML: every character of
// the body is escaped, so nothing a peer writes becomes markup; links are
// anchors whose href is the escaped address; line breaks and runs of blanks
// are kept.
QString linkedRichText(const QString &body);

} // namespace ostrel
