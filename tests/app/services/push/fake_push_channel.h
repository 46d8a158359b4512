#pragma once

#include "services/push/push_channel.h"

#include <QHash>
#include <QStringList>
#include <QVariant>

#include <stdexcept>
#include <utility>
#include <vector>

namespace ostrel::testing {

// The native side of the push channel as a test scripts it: answers by
// method, fails a method with a platform error or another one, records every
// call, and lets the test report taps, replies and resumes.
class FakePushChannel : public PushChannel {
public:
    struct Call {
        QString method;
        QVariant argument;
    };

    QCoro::Task<QVariant> invoke(QString method, QVariant argument) override {
        calls.push_back({method, argument});
        if (const auto failure = platformFailures.constFind(method); failure != platformFailures.cend())
            throw PushPlatformError(failure->first, failure->second);
        if (otherFailures.contains(method))
            throw std::runtime_error("channel closed");
        co_return answers.value(method);
    }

    void setHandler(Handler newHandler) override { handler = std::move(newHandler); }

    // A call from the native side; dropped while no handler is installed.
    void fromNative(const QString &method, const QVariant &argument = {}) const {
        if (handler)
            handler(method, argument);
    }

    QStringList methods() const {
        QStringList names;
        for (const Call &call : calls)
            names.append(call.method);
        return names;
    }

    std::vector<Call> calls;
    QHash<QString, QVariant> answers;
    QHash<QString, std::pair<QString, QString>> platformFailures;
    QStringList otherFailures;
    Handler handler;
};

} // namespace ostrel::testing
