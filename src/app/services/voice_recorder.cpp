#include "services/voice_recorder.h"

#include "services/aac_decoder_config.h"
#include "services/recorder_error.h"

#include <QCoro/QCoroSignal>

#include <QAudioDevice>
#include <QAudioInput>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaFormat>
#include <QMediaRecorder>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

#include <chrono>

using namespace std::chrono_literals;

namespace ostrel {

namespace {

// The platform's recorder may change state after record() or stop() return,
// and says nothing when it fails to: wait for the state in short steps and
// give up after a while.
QCoro::Task<> untilState(QMediaRecorder &recorder, QMediaRecorder::RecorderState wanted,
                         std::chrono::milliseconds limit) {
    QElapsedTimer waited;
    waited.start();
    while (recorder.recorderState() != wanted && recorder.error() == QMediaRecorder::NoError &&
           waited.elapsed() < limit.count()) {
        co_await qCoro(&recorder, &QMediaRecorder::recorderStateChanged, 100ms);
    }
}

// Gives the finished file the AAC decoder configuration some platform
// recorders leave out; a file that needs nothing stays untouched.
void completeDecoderConfig(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    file.close();
    const QByteArray fixed = withAacDecoderConfig(bytes);
    if (fixed == bytes)
        return;
    QSaveFile out(path);
    if (out.open(QIODevice::WriteOnly) && out.write(fixed) == fixed.size())
        out.commit();
}

void removeFiles(const QString &planned, const QUrl &actual) {
    QFile::remove(planned);
    if (actual.isLocalFile())
        QFile::remove(actual.toLocalFile());
}

} // namespace

// The capture chain of one recording: microphone → session → encoder.
struct VoiceRecorder::Session {
    explicit Session(const QString &path) : path(path) {
        capture.setAudioInput(&microphone);
        capture.setRecorder(&recorder);
        QMediaFormat format(QMediaFormat::Mpeg4Audio);
        format.setAudioCodec(QMediaFormat::AudioCodec::AAC);
        recorder.setMediaFormat(format);
        // A fixed rate: the quality setting would otherwise pick the bit rate.
        recorder.setEncodingMode(QMediaRecorder::ConstantBitRateEncoding);
        recorder.setAudioBitRate(64000);
        recorder.setAudioSampleRate(44100);
        recorder.setAudioChannelCount(1);
        // Qt offers no switches for gain control, echo cancellation or noise
        // suppression; its capture applies none of them.
        recorder.setOutputLocation(QUrl::fromLocalFile(path));
    }

    ~Session() {
        // Lets the encoder finish writing before its inputs go away.
        if (recorder.recorderState() != QMediaRecorder::StoppedState)
            recorder.stop();
    }

    QString path;
    QMediaCaptureSession capture;
    QAudioInput microphone;
    QMediaRecorder recorder;
};

VoiceRecorder::VoiceRecorder(QString directory) : directory_(std::move(directory)) {}

VoiceRecorder::~VoiceRecorder() {
    if (!session_)
        return;
    const QString planned = session_->path;
    const QUrl actual = session_->recorder.actualLocation();
    session_.reset();
    removeFiles(planned, actual);
}

QString VoiceRecorder::defaultDirectory() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString VoiceRecorder::filePath(const QString &directory, qint64 msecsSinceEpoch) {
    return directory + QStringLiteral("/voice_") + QString::number(msecsSinceEpoch) + QStringLiteral(".m4a");
}

bool VoiceRecorder::hasPermission() {
    return !QMediaDevices::audioInputs().isEmpty();
}

QCoro::Task<QString> VoiceRecorder::start() {
    if (session_)
        throw RecorderError(QStringLiteral("A recording is already running."));
    if (directory_.isEmpty() || !QDir().mkpath(directory_))
        throw RecorderError(QStringLiteral("Cannot create the folder for recordings: ") + directory_);

    session_ = std::make_unique<Session>(filePath(directory_, QDateTime::currentMSecsSinceEpoch()));
    Session *const session = session_.get();
    session->recorder.record();
    co_await untilState(session->recorder, QMediaRecorder::RecordingState, 5s);

    if (session_.get() != session) // cancelled while starting
        throw RecorderError(QStringLiteral("The recording was cancelled."));
    // A copy: QCoro moves from an lvalue handed to co_return.
    if (session->recorder.recorderState() == QMediaRecorder::RecordingState)
        co_return QString(session->path);

    const QString reason = session->recorder.error() != QMediaRecorder::NoError
                               ? session->recorder.errorString()
                               : QStringLiteral("the recorder did not start");
    const QString planned = session->path;
    const QUrl actual = session->recorder.actualLocation();
    session_.reset();
    removeFiles(planned, actual);
    throw RecorderError(QStringLiteral("Could not start recording: ") + reason);
}

QCoro::Task<QString> VoiceRecorder::stop() {
    if (!session_)
        throw RecorderError(QStringLiteral("No active recording to stop."));
    const std::unique_ptr<Session> session = std::move(session_);
    session->recorder.stop();
    co_await untilState(session->recorder, QMediaRecorder::StoppedState, 10s);
    const QUrl actual = session->recorder.actualLocation();
    const QString path = actual.isLocalFile() ? actual.toLocalFile() : QString();
    if (path.isEmpty())
        throw RecorderError(QStringLiteral("No active recording to stop."));
    completeDecoderConfig(path);
    co_return path;
}

QCoro::Task<> VoiceRecorder::cancel() {
    if (!session_)
        co_return;
    const std::unique_ptr<Session> session = std::move(session_);
    session->recorder.stop();
    co_await untilState(session->recorder, QMediaRecorder::StoppedState, 10s);
    removeFiles(session->path, session->recorder.actualLocation());
}

} // namespace ostrel
