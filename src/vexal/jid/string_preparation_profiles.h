#pragma once

#include <QString>

namespace vexal {

// The prepared-text functions the library uses: localparts, resourceparts and
// SASL credentials. Each throws StringPreparationException on a refused character.
class StringPreparationProfiles {
public:
    static QString nodePrep(const QString &text);
    static QString resourcePrep(const QString &text);
    static QString saslPrep(const QString &text);
};

} // namespace vexal
