/*
 * Passes each call from QML on to a rule kept elsewhere and returns the result unchanged, so the
 * sums can be used without a QObject. Nothing is stored between calls, so they may come in any
 * order, and the caller supplies position and duration each time.
 */
#include "presentation/media/playback.h"

#include "presentation/chat/attachment_kind.h"
#include "presentation/chat/playback_position.h"
#include "presentation/chat/voice_bars.h"
#include "presentation/media/media_source.h"

namespace ostrel {

int Playback::barCount() const {
    return kVoiceBarCount;
}

QString Playback::timeText(double seconds) const {
    return playbackTimeText(seconds);
}

double Playback::fraction(double positionSeconds, double durationSeconds) const {
    return playbackFraction(positionSeconds, durationSeconds);
}

int Playback::filledBars(double positionSeconds, double durationSeconds) const {
    return filledVoiceBars(positionSeconds, durationSeconds);
}

double Playback::barHeight(int index) const {
    return voiceBarHeight(index);
}

double Playback::barWidth(double availableWidth) const {
    return voiceBarWidth(availableWidth);
}

// The one change of unit: the duration comes in seconds, the result is in milliseconds.
qint64 Playback::seekTarget(double fraction, double durationSeconds) const {
    return seekTargetMilliseconds(fraction, durationSeconds);
}

QUrl Playback::sourceUrl(const QString &address, bool localFileAllowed) const {
    return mediaSourceUrl(address, localFileAllowed);
}

QString Playback::fileName(const QString &address) const {
    return attachmentFileName(address);
}

} // namespace ostrel
