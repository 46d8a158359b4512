/*
 * Cuts a message body into drawable runs in two passes: the smiley tokenizer goes first and
 * splitLinks then sees only the text between smileys, so a link never spans a recognised smiley.
 */
#include "presentation/chat/message_text_runs.h"

#include "presentation/chat/message_links.h"
#include "presentation/smileys/smiley_tokens.h"

namespace ostrel {

QList<MessageTextRun> messageTextRuns(const QString &body) {
    QList<MessageTextRun> runs;
    for (const SmileyRun &piece : tokenizeSmileys(body)) {
        if (piece.kind == SmileyRun::Kind::Smiley) {
            runs.append({MessageTextRun::Kind::Smiley, piece.text, QString()});
            continue;
        }
        for (const TextRun &run : splitLinks(piece.text))
            runs.append({run.isLink ? MessageTextRun::Kind::Link : MessageTextRun::Kind::Text, run.text, run.url});
    }
    return runs;
}

} // namespace ostrel
