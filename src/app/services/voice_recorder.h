#pragma once

#include "services/recorder.h"

#include <QString>

#include <memory>

namespace ostrel {

// Records voice messages from the default microphone into MPEG-4 audio files
// (AAC-LC, 64 kbit/s, 44.1 kHz, mono) named "voice_<ms since 1970>.m4a". The
// platform's recorder exists only while a recording runs, so an idle
// recorder holds no microphone; destroying a running one discards its file.
class VoiceRecorder : public Recorder {
public:
    // Recordings go to `directory`, created when needed.
    explicit VoiceRecorder(QString directory = defaultDirectory());
    ~VoiceRecorder() override;

    VoiceRecorder(const VoiceRecorder &) = delete;
    VoiceRecorder &operator=(const VoiceRecorder &) = delete;

    // The application's data folder (the user's documents of this app).
    static QString defaultDirectory();
    static QString filePath(const QString &directory, qint64 msecsSinceEpoch);

    // A capture device exists; desktop systems ask no further permission.
    bool hasPermission() override;
    QCoro::Task<QString> start() override;
    QCoro::Task<QString> stop() override;
    QCoro::Task<> cancel() override;

    bool isRecording() const { return session_ != nullptr; }

private:
    struct Session;

    QString directory_;
    std::unique_ptr<Session> session_;
};

} // namespace ostrel
