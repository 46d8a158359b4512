#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

namespace ostrel {

// The media views' rules, for QML: times, progress, the voice bars and where a
// seek lands. Forwards to the rules under presentation/chat; times are in
// seconds, as the views keep them.
class Playback : public QObject {
    Q_OBJECT
    Q_PROPERTY(int barCount READ barCount CONSTANT)

public:
    using QObject::QObject;

    int barCount() const;

    // "03:07" below an hour, "1:05:09" from an hour on.
    Q_INVOKABLE QString timeText(double seconds) const;
    // position ÷ duration within 0..1; 0 while the duration is unknown.
    Q_INVOKABLE double fraction(double positionSeconds, double durationSeconds) const;
    Q_INVOKABLE int filledBars(double positionSeconds, double durationSeconds) const;
    Q_INVOKABLE double barHeight(int index) const;
    Q_INVOKABLE double barWidth(double availableWidth) const;
    // Milliseconds to seek to when a slider drag ends at `fraction`.
    Q_INVOKABLE qint64 seekTarget(double fraction, double durationSeconds) const;
    // The player's source for an attachment address (web address or path);
    // empty for a local file the app may not read.
    Q_INVOKABLE QUrl sourceUrl(const QString &address, bool localFileAllowed) const;
    // The last segment of the address, for the file chip.
    Q_INVOKABLE QString fileName(const QString &address) const;
};

} // namespace ostrel
