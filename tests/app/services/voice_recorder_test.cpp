#include "services/voice_recorder.h"

#include "services/recorder_error.h"

#include "run_task.h"

#include <QAudioDevice>
#include <QDir>
#include <QFile>
#include <QMediaDevices>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::runTask;

TEST(VoiceRecorder, FilesAreNamedByTheMillisecondTheRecordingStarted) {
    EXPECT_EQ(VoiceRecorder::filePath(QStringLiteral("/data/ostrel"), 1765800000123),
              "/data/ostrel/voice_1765800000123.m4a");
    EXPECT_NE(VoiceRecorder::filePath(QStringLiteral("/d"), 1765800000123),
              VoiceRecorder::filePath(QStringLiteral("/d"), 1765800000124));
}

TEST(VoiceRecorder, StoppingWithoutARecordingFails) {
    VoiceRecorder recorder(QStringLiteral("/nonexistent"));
    try {
        runTask(recorder.stop());
        FAIL() << "stop() succeeded without a recording";
    } catch (const RecorderError &error) {
        EXPECT_EQ(error.text(), "No active recording to stop.");
    }
}

TEST(VoiceRecorder, CancellingWithoutARecordingDoesNothing) {
    VoiceRecorder recorder(QStringLiteral("/nonexistent"));
    runTask(recorder.cancel());
    EXPECT_FALSE(recorder.isRecording());
}

TEST(VoiceRecorder, AFolderThatCannotBeMadeFailsTheStart) {
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    VoiceRecorder recorder(dir.filePath(QStringLiteral("file/voice")));
    EXPECT_THROW(runTask(recorder.start()), RecorderError);
    EXPECT_FALSE(recorder.isRecording());
}

// Needs a capture device: a microphone, or the monitor of a PulseAudio null
// sink (pulseaudio -D -n --load=module-null-sink
// --load=module-native-protocol-unix). Skipped where there is none.
class VoiceRecorderOnDevice : public ::testing::Test {
protected:
    void SetUp() override {
        // The client's media backend (the program sets the same); it takes
        // effect when this is the process's first use of multimedia, as it
        // is when CTest runs each test on its own.
        if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND"))
            qputenv("QT_MEDIA_BACKEND", "ffmpeg");
        if (QMediaDevices::audioInputs().isEmpty())
            GTEST_SKIP() << "no audio capture device on this machine";
    }

    static quint32 u32(const QByteArray &bytes, qsizetype at) {
        quint32 value = 0;
        for (qsizetype i = at; i < at + 4; ++i)
            value = (value << 8) | static_cast<uchar>(bytes.at(i));
        return value;
    }

    static QByteArray contents(const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir;
};

TEST_F(VoiceRecorderOnDevice, RecordsAacInAnMpeg4File) {
    VoiceRecorder recorder(dir.path());
    ASSERT_TRUE(recorder.hasPermission());
    const QString started = runTask(recorder.start());
    EXPECT_TRUE(started.startsWith(dir.path() + "/voice_")) << started.toStdString();
    EXPECT_TRUE(started.endsWith(".m4a"));
    QTest::qWait(1000);
    const QString path = runTask(recorder.stop());
    EXPECT_FALSE(recorder.isRecording());

    const QByteArray bytes = contents(path);
    // An MPEG-4 file opens with its file-type box.
    EXPECT_EQ(bytes.mid(4, 4), "ftyp") << path.toStdString();
    // Some sound was written: the media box holds more than its header.
    const qsizetype media = bytes.indexOf("mdat");
    ASSERT_GE(media, 4);
    EXPECT_GT(u32(bytes, media - 4), 100u);
    // The track's decoder configuration names MPEG-4 audio (AAC): object
    // type 0x40 after the decoder-config tag 0x04 and its length (one byte,
    // or four with continuation bits).
    const qsizetype esds = bytes.indexOf("esds");
    ASSERT_GE(esds, 0);
    const qsizetype config = bytes.indexOf('\x04', esds + 8);
    ASSERT_GT(config, esds);
    qsizetype at = config + 1;
    while (static_cast<uchar>(bytes.at(at)) & 0x80)
        ++at;
    EXPECT_EQ(static_cast<uchar>(bytes.at(at + 1)), 0x40);
    // With the decoder's configuration, which players need.
    EXPECT_GT(bytes.indexOf(QByteArray::fromHex("0502"), config), config);
}

TEST_F(VoiceRecorderOnDevice, ACancelledRecordingLeavesNoFile) {
    VoiceRecorder recorder(dir.path());
    const QString started = runTask(recorder.start());
    QTest::qWait(300);
    runTask(recorder.cancel());
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty()) << started.toStdString();
}

} // namespace
} // namespace ostrel
