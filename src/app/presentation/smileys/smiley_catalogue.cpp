/*
 * Gives QML read access to the smiley table and the text tokenizer, copying results into types QML
 * understands. Lookups go through findSmiley on each call and keep no state, so an unknown code
 * yields a neutral answer instead of an error.
 */
#include "presentation/smileys/smiley_catalogue.h"

#include "presentation/smileys/smiley.h"
#include "presentation/smileys/smiley_tokens.h"

#include <QVariantMap>

namespace ostrel {

QStringList SmileyCatalogue::codes() const {
    QStringList result;
    for (const Smiley &smiley : kSmileys())
        result.append(smiley.code);
    return result;
}

int SmileyCatalogue::frameCount(const QString &code) const {
    const Smiley *smiley = findSmiley(code);
    return smiley ? int(smiley->frames.size()) : 0;
}

int SmileyCatalogue::frameInterval(const QString &code) const {
    const Smiley *smiley = findSmiley(code);
    return smiley ? smileyFrameInterval(*smiley) : 300;
}

bool SmileyCatalogue::animates(const QString &code) const {
    const Smiley *smiley = findSmiley(code);
    return smiley && smileyAnimates(*smiley);
}

// Flattens each run's kind into a flag: "hi :wink:" gives {false, "hi "} and then {true, "wink"}.
QVariantList SmileyCatalogue::runs(const QString &text) const {
    QVariantList result;
    for (const SmileyRun &run : tokenizeSmileys(text)) {
        result.append(QVariantMap{{QStringLiteral("smiley"), run.kind == SmileyRun::Kind::Smiley},
                                  {QStringLiteral("text"), run.text}});
    }
    return result;
}

} // namespace ostrel
