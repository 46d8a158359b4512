#include "vexal/stanza/iq.h"

#include "vexal/async/completion.h"
#include "vexal/handler/router.h"
#include "vexal/log/log.h"
#include "vexal/stanza/stanza_exception.h"
#include "vexal/transport/packet_transport.h"

#include <QPointer>
#include <QTimer>

namespace vexal {

namespace {

// What one send waits for: the result answer, the error answer (each an IQ or
// none) and the overall answer.
struct PendingAnswer {
    Completion<std::optional<IQ>> result;
    Completion<std::optional<IQ>> error;
    Completion<IQ> overall;
};

QCoro::Task<void> runCallbacks(PendingAnswer answer, IQ::ResultCallback callback, IQ::FailureCallback failureCallback) {
    if (callback) {
        if (const auto result = co_await answer.result)
            co_await callback(*result);
    }
    if (failureCallback) {
        if (const auto failed = co_await answer.error; failed && failed->error)
            co_await failureCallback(*failed->error);
    }
}

void registerAnswerHandler(const QString &name, const QString &id, QPointer<PacketTransport> transport,
                           PendingAnswer answer, IQ::ResultCallback callback, IQ::FailureCallback failureCallback) {
    Handler handler(name, [name, id, transport, answer, callback, failureCallback](const PacketPtr &packet) mutable {
        const auto *received = dynamic_cast<const IQ *>(packet.get());
        if (!received)
            return;
        const IQ stanza = *received;
        bool answered = false;
        if (stanza.type == u"result") {
            if (!answer.result.isCompleted()) {
                answer.result.complete(stanza);
                answer.overall.complete(stanza);
                answer.error.complete(std::nullopt);
                answered = true;
            }
        } else if (stanza.type == u"error") {
            if (!answer.result.isCompleted() && !answer.error.isCompleted()) {
                answer.result.complete(std::nullopt);
                answer.error.complete(stanza);
                answer.overall.complete(stanza);
                answered = true;
            }
        } else {
            // Not an answer: keep waiting for the real one.
            registerAnswerHandler(name, id, transport, answer, callback, failureCallback);
        }
        if (answered)
            Router::instance().removeHandler(name);
        if (transport)
            transport->cancelSchedule(name);
        // Only the delivery that settled the answer runs the callbacks, so
        // they run once however many stanzas carry this id.
        if (answered)
            runCallbacks(answer, callback, failureCallback);
    });
    handler.id(id);
    Router::instance().addHandler(std::move(handler));
}

} // namespace

QCoro::Task<IQ> IQ::send(std::shared_ptr<IQ> iq, PacketTransport &transport, ResultCallback callback,
                         FailureCallback failureCallback, int timeoutSeconds) {
    PendingAnswer answer;
    const QString name = iq->handlerName;

    if (iq->type == u"get" || iq->type == u"set") {
        registerAnswerHandler(name, iq->id.value_or(QString()), &transport, answer, callback, failureCallback);
        transport.schedule(
            name,
            [name, overall = answer.overall] {
                if (!overall.isCompleted())
                    Router::instance().removeHandler(name);
            },
            timeoutSeconds);
    }

    transport.send(iq);

    // Every send ends here at the latest, answered or not, even when the
    // transport is gone by then.
    const auto expire = [name, transport = QPointer<PacketTransport>(&transport), answer, timeoutSeconds]() mutable {
        if (answer.overall.isCompleted())
            return;
        Router::instance().removeHandler(name);
        if (transport)
            transport->cancelSchedule(name);
        answer.overall.fail(std::make_exception_ptr(StanzaException::timeout(timeoutSeconds)));
    };
    QTimer::singleShot(std::chrono::seconds(timeoutSeconds), expire);

    co_return co_await answer.overall;
}

} // namespace vexal
