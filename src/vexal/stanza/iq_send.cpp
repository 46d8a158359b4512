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

QString lowerBare(const JabberID &jid) { return jid.bare().toLower(); }

// An answer counts only from the entity the request went to. A request to our
// own account (or to no one) is answered by our server: no sender, our domain,
// our bare JID or one of our full JIDs. Anything else could be forged by a peer.
bool isFromAddressee(const std::optional<JabberID> &requestTo, const std::optional<JabberID> &answerFrom,
                     const QString &accountJid) {
    const auto own = accountJid.isEmpty() ? std::optional<JabberID>() : JabberID::unvalidated(accountJid);
    const bool toOwnAccount = !requestTo || requestTo->full().isEmpty()
        || (own && requestTo->resource().isEmpty() && lowerBare(*requestTo) == lowerBare(*own));
    if (toOwnAccount) {
        if (!answerFrom || answerFrom->full().isEmpty())
            return true;
        if (!own)
            return false;
        if (lowerBare(*answerFrom) == lowerBare(*own))
            return true;
        return answerFrom->node().isEmpty() && answerFrom->resource().isEmpty()
            && answerFrom->domain().compare(own->domain(), Qt::CaseInsensitive) == 0;
    }
    return answerFrom && lowerBare(*answerFrom) == lowerBare(*requestTo)
        && answerFrom->resource() == requestTo->resource();
}

void registerAnswerHandler(const QString &name, const QString &id, std::optional<JabberID> requestTo,
                           QPointer<PacketTransport> transport, PendingAnswer answer, IQ::ResultCallback callback,
                           IQ::FailureCallback failureCallback) {
    Handler handler(name, [name, id, requestTo, transport, answer, callback,
                           failureCallback](const PacketPtr &packet) mutable {
        const auto *received = dynamic_cast<const IQ *>(packet.get());
        if (!received)
            return;
        const IQ stanza = *received;
        bool answered = false;
        const bool fromAddressee = isFromAddressee(requestTo, stanza.from, transport ? transport->accountJid() : QString());
        if (!fromAddressee) {
            Log::current().warning(QStringLiteral("Ignoring answer to IQ %1 from unexpected sender").arg(id));
            registerAnswerHandler(name, id, requestTo, transport, answer, callback, failureCallback);
        } else if (stanza.type == u"result") {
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
            registerAnswerHandler(name, id, requestTo, transport, answer, callback, failureCallback);
        }
        if (answered)
            Router::instance().removeHandler(name);
        if (answered && transport)
            transport->cancelSchedule(name);
        // Only the delivery that settled the answer runs the callbacks, so
        // they run once however many stanzas carry this id.
        if (answered)
            runCallbacks(answer, callback, failureCallback);
    });
    handler.id(id);
    handler.owner(transport.data());
    Router::instance().addHandler(std::move(handler));
}

} // namespace

QCoro::Task<IQ> IQ::send(std::shared_ptr<IQ> iq, PacketTransport &transport, ResultCallback callback,
                         FailureCallback failureCallback, int timeoutSeconds) {
    const std::shared_ptr<AsyncLock> lock = iq->sendLock_.get();
    const AsyncLock::Guard turn = co_await lock->lock();

    PendingAnswer answer;
    const QString name = iq->handlerName;

    if (iq->type == u"get" || iq->type == u"set") {
        registerAnswerHandler(name, iq->id.value_or(QString()), iq->to, &transport, answer, callback, failureCallback);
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
