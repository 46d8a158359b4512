/*
 * Parses version texts into numbers plus a suffix and orders them. fromString() does all the
 * normalising, so the comparison can work on the stored parts directly.
 */
#include "services/updater/release_version.h"

namespace ostrel {

ReleaseVersion::ReleaseVersion(QVersionNumber numbers, QString suffix)
    : numbers_(std::move(numbers)), suffix_(std::move(suffix)) {}

std::optional<ReleaseVersion> ReleaseVersion::fromString(const QString &text) {
    QString trimmed = text.trimmed();
    if (trimmed.startsWith(QLatin1Char('v'), Qt::CaseInsensitive))
        trimmed.remove(0, 1);
    qsizetype suffixIndex = 0;
    // suffixIndex receives the position where the numbers end: "v1.4.0-rc1" loses its "v", gives
    // 1.4.0 and index 5, and leaves "-rc1", stored as "rc1".
    const QVersionNumber numbers = QVersionNumber::fromString(trimmed, &suffixIndex);
    if (numbers.isNull())
        return std::nullopt;
    QString suffix = trimmed.mid(suffixIndex);
    // "1.4.0-rc1", "1.4.0+rc1", "1.4.0.rc1" and "1.4.0rc1" are the same release.
    while (!suffix.isEmpty() && (suffix.front() == QLatin1Char('-') || suffix.front() == QLatin1Char('+') ||
                                 suffix.front() == QLatin1Char('.') || suffix.front() == QLatin1Char('~')))
        suffix.remove(0, 1);
    // QVersionNumber puts 1.4 before 1.4.0; with trailing zeros dropped both become 1.4.
    return ReleaseVersion(numbers.normalized(), suffix);
}

std::weak_ordering ReleaseVersion::operator<=>(const ReleaseVersion &other) const {
    const int numbers = QVersionNumber::compare(numbers_, other.numbers_);
    if (numbers != 0)
        return numbers < 0 ? std::weak_ordering::less : std::weak_ordering::greater;
    // Exactly one side has a suffix here, and that side is the earlier one.
    if (suffix_.isEmpty() != other.suffix_.isEmpty())
        return suffix_.isEmpty() ? std::weak_ordering::greater : std::weak_ordering::less;
    const int suffixes = QString::compare(suffix_, other.suffix_, Qt::CaseInsensitive);
    return suffixes == 0 ? std::weak_ordering::equivalent
                         : suffixes < 0 ? std::weak_ordering::less : std::weak_ordering::greater;
}

} // namespace ostrel
