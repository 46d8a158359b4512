#pragma once

namespace ostrel {

// The bar row of a voice message: a fixed waveform-like shape, tallest at
// both ends and lowest in the middle, that fills with playback progress.
inline constexpr int kVoiceBarCount = 32;

// Bar `index`'s relative height: 0.25 + 0.75 × |cos(index / 31 × π)|.
double voiceBarAmplitude(int index);
// Bar `index`'s height in pixels: 4 + 18 × its amplitude.
double voiceBarHeight(int index);
// The width of one bar for the row's available width (160 when unbounded):
// (width − 64) / 32, within 0..3.
double voiceBarWidth(double availableWidth);
// How many bars, from the first, are drawn as played.
int filledVoiceBars(double positionSeconds, double durationSeconds);

} // namespace ostrel
