/*
 * Computes the shape, size and fill of a voice message's bar row, taking the progress from
 * playbackFraction.
 */
#include "presentation/chat/voice_bars.h"

#include "presentation/chat/playback_position.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ostrel {

double voiceBarAmplitude(int index) {
    const double cosine = std::cos(static_cast<double>(index) / (kVoiceBarCount - 1) * std::numbers::pi);
    // The middle bar's cosine comes out as a tiny rounding error, not 0.
    const double magnitude = std::abs(cosine) < 1e-12 ? 0.0 : std::abs(cosine);
    return 0.25 + 0.75 * magnitude;
}

double voiceBarHeight(int index) {
    return 4.0 + 18.0 * voiceBarAmplitude(index);
}

double voiceBarWidth(double availableWidth) {
    const double width = std::isfinite(availableWidth) ? availableWidth : 160.0;
    // 64 of the width is set aside before the bars share the rest: 160 leaves 96, or 3 per bar,
    // the upper limit; 128 gives 2, and 64 or less gives 0.
    return std::clamp((width - 64.0) / kVoiceBarCount, 0.0, 3.0);
}

int filledVoiceBars(double positionSeconds, double durationSeconds) {
    const double progress = playbackFraction(positionSeconds, durationSeconds);
    return static_cast<int>(std::lround(std::clamp(progress * kVoiceBarCount, 0.0, double(kVoiceBarCount))));
}

} // namespace ostrel
