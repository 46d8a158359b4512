/*
 * Converts between a media position in seconds and what the player controls need: a 0..1 fraction,
 * a clock text and a seek target in milliseconds.
 */
#include "presentation/chat/playback_position.h"

#include <algorithm>
#include <cmath>

namespace ostrel {

double playbackFraction(double positionSeconds, double durationSeconds) {
    // Written as a negated comparison so that a NaN duration also returns 0; `durationSeconds <=
    // 0` would let it through to the division.
    if (!(durationSeconds > 0) || !std::isfinite(positionSeconds))
        return 0.0;
    return std::clamp(positionSeconds / durationSeconds, 0.0, 1.0);
}

QString playbackTimeText(double seconds) {
    const qint64 total = std::isfinite(seconds) ? std::max<qint64>(0, std::llround(seconds * 1000.0)) : 0;
    const qint64 hours = total / 3'600'000;
    const qint64 minutes = total / 60'000 % 60;
    const qint64 secs = total / 1000 % 60;
    const auto twoDigits = [](qint64 value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
    if (hours == 0)
        return twoDigits(minutes) + QLatin1Char(':') + twoDigits(secs);
    return QString::number(hours) + QLatin1Char(':') + twoDigits(minutes) + QLatin1Char(':') + twoDigits(secs);
}

qint64 seekTargetMilliseconds(double fraction, double durationSeconds) {
    if (!(durationSeconds > 0) || !std::isfinite(fraction))
        return 0;
    return std::llround(std::clamp(fraction, 0.0, 1.0) * durationSeconds * 1000.0);
}

} // namespace ostrel
