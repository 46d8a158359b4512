#pragma once

#include <QString>

#include <vector>

namespace ostrel {

// A smiley token in message text; group 1 is the code. Case-sensitive.
inline constexpr const char *kSmileyTokenRegex = ":([a-z0-9-]+):";

// A stretch of message text: plain text, or a known smiley (its code).
struct SmileyRun {
    enum class Kind { Text, Smiley };
    Kind kind = Kind::Text;
    QString text; // the plain text, or the smiley's code

    friend bool operator==(const SmileyRun &, const SmileyRun &) = default;
};

// Splits text into plain runs and the known smileys between them. Tokens
// whose code is not in the table stay in the surrounding plain text, so two
// text runs never follow each other.
std::vector<SmileyRun> tokenizeSmileys(const QString &text);

} // namespace ostrel
