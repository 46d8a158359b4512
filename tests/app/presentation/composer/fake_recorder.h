#pragma once

#include "services/recorder.h"
#include "services/recorder_error.h"

#include <QStringList>

#include <memory>

namespace ostrel::testing {

// What a FakeRecorder answers.
struct RecorderScript {
    bool permission = true;
    bool startFails = false;
    QString path = QStringLiteral("/tmp/voice_1.m4a");
};

// A recorder that answers at once as told and logs what it was asked.
class FakeRecorder : public Recorder {
public:
    using Script = RecorderScript;

    explicit FakeRecorder(std::shared_ptr<QStringList> calls, Script script = Script())
        : calls_(std::move(calls)), script_(std::move(script)) {}

    bool hasPermission() override {
        calls_->append(QStringLiteral("hasPermission"));
        return script_.permission;
    }
    QCoro::Task<QString> start() override {
        calls_->append(QStringLiteral("start"));
        if (script_.startFails)
            throw RecorderError(QStringLiteral("no microphone"));
        co_return QString(script_.path); // a copy: co_return moves from lvalues
    }
    QCoro::Task<QString> stop() override {
        calls_->append(QStringLiteral("stop"));
        co_return QString(script_.path); // a copy: co_return moves from lvalues
    }
    QCoro::Task<> cancel() override {
        calls_->append(QStringLiteral("cancel"));
        co_return;
    }

private:
    std::shared_ptr<QStringList> calls_;
    Script script_;
};

} // namespace ostrel::testing
