#pragma once

#include <QString>
#include <QStringView>

#include <stdexcept>

namespace vexal {

// Raised when a text contains a prohibited or unassigned character. It is not
// an address failure by itself: callers that prepare addresses convert it.
class StringPreparationException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The RFC 3454 stringprep engine. Profiles: "nodeprep", "nameprep",
// "resourceprep", "saslprep", each an ordered list of table steps.
// Text is processed per UTF-16 unit, so characters outside the Basic
// Multilingual Plane arrive as surrogates and are refused as prohibited.
class StringPreparation {
public:
    // Throws StringPreparationException ("stringprep contains prohibited" or
    // "stringprep contains unassigned"); std::invalid_argument for an unknown profile.
    static QString stringprep(QStringView profile, const QString &text);
};

} // namespace vexal
