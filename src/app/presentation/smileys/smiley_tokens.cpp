/*
 * Splits message text at known smiley codes in one pass from left to right. Plain text gathers in
 * pending until a known smiley or the end of the text flushes it.
 */
#include "presentation/smileys/smiley_tokens.h"

#include "presentation/smileys/smiley.h"

#include <QRegularExpression>

#include <utility>

namespace ostrel {

std::vector<SmileyRun> tokenizeSmileys(const QString &text) {
    static const QRegularExpression token{QLatin1String(kSmileyTokenRegex)};
    std::vector<SmileyRun> runs;
    QString pending;
    qsizetype end = 0;
    for (auto it = token.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        pending += QStringView(text).mid(end, match.capturedStart() - end);
        end = match.capturedEnd();
        const QString code = match.captured(1);
        if (!findSmiley(code)) {
            // Not flushing here keeps the text in one run: "a :x: :wink:" gives the text "a :x: "
            // and then the smiley "wink".
            pending += match.capturedView();
            continue;
        }
        if (!pending.isEmpty())
            runs.push_back({SmileyRun::Kind::Text, std::exchange(pending, {})});
        runs.push_back({SmileyRun::Kind::Smiley, code});
    }
    pending += QStringView(text).mid(end);
    if (!pending.isEmpty())
        runs.push_back({SmileyRun::Kind::Text, pending});
    return runs;
}

} // namespace ostrel
