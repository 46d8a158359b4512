#pragma once

#include <QString>

namespace ostrel {

// Where playback stands, for the seek slider and the voice bars: position ÷
// duration within 0..1, 0 while the duration is not known.
double playbackFraction(double positionSeconds, double durationSeconds);

// A media time as shown beside players: "03:07" below an hour, "1:05:09"
// from an hour on (rounded to the millisecond, then cut to whole seconds).
QString playbackTimeText(double seconds);

// The position to seek to when a slider drag ends at `fraction`, in
// milliseconds.
qint64 seekTargetMilliseconds(double fraction, double durationSeconds);

} // namespace ostrel
