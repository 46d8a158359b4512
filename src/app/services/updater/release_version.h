#pragma once

#include <QString>
#include <QVersionNumber>

#include <compare>
#include <optional>

namespace ostrel {

// A release's version as the appcast and the running program state it:
// dot-separated numbers, an optional leading "v", and an optional suffix
// after the numbers ("1.4.0-beta2", "1.4rc1").
//
// Ordering: the numbers decide, with missing trailing parts counting as 0
// ("1.4" equals "1.4.0"). With equal numbers a version with a suffix is a
// pre-release and comes before the one without ("1.4.0-rc1" < "1.4.0"); two
// suffixes are compared as text, which is enough for "alpha" < "beta" < "rc"
// but not for "beta10" against "beta9" — releases that need that order
// should say it in their numbers.
class ReleaseVersion {
public:
    // None when the text does not start with a number.
    static std::optional<ReleaseVersion> fromString(const QString &text);

    const QVersionNumber &numbers() const { return numbers_; }
    const QString &suffix() const { return suffix_; }

    std::weak_ordering operator<=>(const ReleaseVersion &other) const;
    bool operator==(const ReleaseVersion &other) const { return (*this <=> other) == 0; }

private:
    ReleaseVersion(QVersionNumber numbers, QString suffix);

    QVersionNumber numbers_; // normalised: no trailing zeros
    QString suffix_;         // without the leading separator
};

} // namespace ostrel
