#include "presentation/chat/message_links.h"

#include <QUrl>

namespace ostrel {

namespace {

bool endsAddress(QChar c) {
    return c.isSpace() || c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('"');
}

// Where an address starting at `from` ends, without the sentence's closing
// punctuation. A closing bracket stays when the address opened one, as in
// wiki links.
qsizetype addressEnd(const QString &body, qsizetype from) {
    qsizetype end = from;
    while (end < body.size() && !endsAddress(body.at(end)))
        ++end;
    static const QString trailing = QStringLiteral(".,;:!?'\"");
    while (end > from) {
        const QChar last = body.at(end - 1);
        if (trailing.contains(last)) {
            --end;
            continue;
        }
        if (last == QLatin1Char(')')) {
            const QStringView address = QStringView(body).mid(from, end - from);
            if (address.count(QLatin1Char('(')) < address.count(QLatin1Char(')'))) {
                --end;
                continue;
            }
        }
        break;
    }
    return end;
}

// The start of the next "http://" or "https://" at or after `from` that is
// not glued to a preceding letter or digit; -1 when there is none.
qsizetype nextAddressStart(const QString &body, qsizetype from) {
    static const QString marker = QStringLiteral("http");
    for (qsizetype at = body.indexOf(marker, from, Qt::CaseInsensitive); at >= 0;
         at = body.indexOf(marker, at + 1, Qt::CaseInsensitive)) {
        if (at > 0 && body.at(at - 1).isLetterOrNumber())
            continue;
        const QStringView rest = QStringView(body).mid(at);
        if (rest.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
            rest.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
            return at;
    }
    return -1;
}

bool isWebAddress(const QString &text) {
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
}

void appendPlain(QList<TextRun> &runs, const QString &text) {
    if (text.isEmpty())
        return;
    if (!runs.isEmpty() && !runs.last().isLink)
        runs.last().text += text;
    else
        runs.append(TextRun{text, false, QString()});
}

// toHtmlEscaped leaves the apostrophe, which would end a single-quoted value.
QString escaped(const QString &text) {
    return text.toHtmlEscaped().replace(QLatin1Char('\''), QLatin1String("&#39;"));
}

} // namespace

QList<TextRun> splitLinks(const QString &body) {
    QList<TextRun> runs;
    qsizetype done = 0;
    qsizetype searchFrom = 0;
    while (true) {
        const qsizetype start = nextAddressStart(body, searchFrom);
        if (start < 0)
            break;
        const qsizetype end = addressEnd(body, start);
        const QString address = body.mid(start, end - start);
        if (!isWebAddress(address)) {
            searchFrom = start + 1;
            continue;
        }
        appendPlain(runs, body.mid(done, start - done));
        runs.append(TextRun{address, true, address});
        done = searchFrom = end;
    }
    appendPlain(runs, body.mid(done));
    return runs;
}

QString linkedRichText(const QString &body) {
    // pre-wrap keeps the body's line breaks and blanks as typed while still
    // wrapping long lines.
    QString html = QStringLiteral("<span style=\"white-space: pre-wrap\">");
    for (const TextRun &run : splitLinks(body)) {
        if (run.isLink)
            html += QStringLiteral("<a href=\"%1\">%2</a>").arg(escaped(run.url), escaped(run.text));
        else
            html += escaped(run.text);
    }
    html += QStringLiteral("</span>");
    return html;
}

} // namespace ostrel
