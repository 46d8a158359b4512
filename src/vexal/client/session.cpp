/*
 * Negotiates XMPP stream management for one stream and keeps the counts that let a later stream
 * resume it. negotiateStreamManagement() first tries to resume a stored state; failing that, it
 * binds a resource and enables stream management afresh. resume() also installs the transport
 * hooks that number outgoing stanzas and store their text until the server acknowledges them. The
 * shared state_ changes in memory at once, and the database write follows behind. A Session must
 * be owned by a shared_ptr, since its coroutines keep it alive through shared_from_this().
 */
#include "vexal/client/session.h"

#include "vexal/client/sm_answer.h"
#include "vexal/client/sm_enable.h"
#include "vexal/client/sm_enabled.h"
#include "vexal/client/sm_failed.h"
#include "vexal/client/sm_request.h"
#include "vexal/client/sm_resume.h"
#include "vexal/client/sm_resumed.h"
#include "vexal/database/database_controller.h"
#include "vexal/handler/router.h"
#include "vexal/error_description.h"
#include "vexal/log/log.h"
#include "vexal/stanza/iq.h"
#include "vexal/stanza/message.h"
#include "vexal/stanza/presence.h"
#include "vexal/transport/transport.h"
#include "vexal/vexal_exception.h"

namespace vexal {

namespace {

// The resume and enable answers are awaited under these names, and negotiateStreamManagement()
// removes handlers by the same constants, so both uses must stay in step.
const QString kResumeHandler = QStringLiteral("SM Resume Handler");
const QString kEnableHandler = QStringLiteral("SM Enable Handler");

// Stream management counts messages, presences and IQs alone; counting other packets would put our
// numbers ahead of the server's h.
bool isStanza(const Packet &packet) {
    return dynamic_cast<const Message *>(&packet) || dynamic_cast<const Presence *>(&packet)
        || dynamic_cast<const IQ *>(&packet);
}

// A stored stanza text back as the packet it was, or nullptr.
PacketPtr parseStoredStanza(const QString &text) {
    // The opening characters choose the parser, so text with anything before the tag yields
    // nullptr. A parser exception ends the same way, and callers cannot tell the two cases apart.
    try {
        if (text.startsWith(u"<message"))
            return std::make_shared<Message>(Message::fromString(text));
        if (text.startsWith(u"<iq"))
            return std::make_shared<IQ>(IQ::fromString(text));
        if (text.startsWith(u"<presence"))
            return std::make_shared<Presence>(Presence::fromString(text));
    } catch (...) {
    }
    return nullptr;
}

} // namespace

// The transport is held by reference and must outlive the session. No outgoing stanza is counted
// until setEnabled(true) has been called and state_ holds a stream id.
Session::Session(Transport &transport, StreamFeatures features)
    : transport_(transport), features_(std::move(features)) {}

// A bare JID has no resource part, so the key stays the same when the server binds a different
// resource next time.
QString Session::jidKey() const { return boundJid_ ? boundJid_->bare() : transport_.jid().bare(); }

QCoro::Task<bool> Session::negotiateStreamManagement() {
    const QString key = jidKey();
    if (key.isEmpty()) {
        Log::current().warning(QStringLiteral("Cannot attempt SM resume: no JID key available"));
        co_return false;
    }
    const auto self = shared_from_this();
    // The first callback runs on success only; a missing stored state or a refusal leads to the
    // second, which holds self so the session survives while the fallback is suspended.
    auto resuming = resume(
        key,
        [] {
            Router::instance().removeHandler(kResumeHandler);
            Router::instance().removeHandler(kEnableHandler);
        },
        [self]() { return self->fallBackToEnable(); });
    co_return co_await std::move(resuming);
}

QCoro::Task<bool> Session::fallBackToEnable() {
    const auto self = shared_from_this();
    Log::current().warning(QStringLiteral("Stream resumption failed, enabling stream management..."));
    // The refused stream's counters belong to a stream that no longer exists.
    state_.reset();
    if (!boundJid_) {
        Log::current().info(QStringLiteral("Binding resource before enabling stream management..."));
        // The result is not needed: enableStreamManagement() looks at boundJid_ itself and tries
        // the bind once more if it is still unset.
        co_await bind();
    }
    auto enabling = enableStreamManagement([self](const SMEnabled &answer) { return self->onStreamEnabled(answer); });
    const bool result = co_await std::move(enabling);
    Log::current().info(QStringLiteral("Stream management enable completed with result: %1")
                            .arg(result ? QStringLiteral("true") : QStringLiteral("false")));
    co_return result;
}

// Without a key or the server feature this returns false and calls neither callback. Otherwise the
// result is true after a resumption, or whatever onFailed returns.
QCoro::Task<bool> Session::resume(QString key, Action onResumed, FailedAction onFailed) {
    const auto self = shared_from_this();
    if (key.isEmpty() || !features_.streamManagement)
        co_return false;

    const std::weak_ptr<Session> weak = self;
    // Both hooks go in before the lookup because a newly enabled stream needs them too. They hold
    // weak pointers, so the transport does not keep an old session alive; once it is gone, packets
    // pass through unchanged.
    transport_.addOutgoingHook([weak, key](PacketPtr packet) -> QCoro::Task<PacketPtr> {
        if (const auto session = weak.lock()) {
            auto counted = session->handleOutgoing(key, packet);
            co_return co_await std::move(counted);
        }
        co_return packet;
    });

    transport_.setRawStanzaObserver([weak, key](const QString &text) {
        if (const auto session = weak.lock())
            session->handleRawOutgoing(key, text);
    });

    auto &database = transport_.database();
    std::optional<SMState> stored;
    try {
        auto byKey = database.getSMStateFromLocal(key);
        stored = co_await std::move(byKey);
        // The full JID serves as a second key, skipped when it equals the first because that would
        // repeat the same lookup.
        if (!stored && !transport_.jid().full().isEmpty() && transport_.jid().full() != key) {
            auto byFullJid = database.getSMStateFromLocal(transport_.jid().full());
            stored = co_await std::move(byFullJid);
        }
    } catch (...) {
        // A failed read leaves stored empty, so negotiation carries on as if there were no earlier
        // stream.
        Log::current().error(QStringLiteral("Failed to read SM state: ") + describeError(std::current_exception()));
    }
    // A state without a stream id cannot be resumed.
    if (stored && stored->id.isEmpty())
        stored.reset();
    state_ = stored;
    if (state_) {
        // Stanzas a previous run left unacknowledged: the resumed stream
        // settles them.
        try {
            co_await database.refreshUnackedsCache();
        } catch (...) {
            // The resume still goes ahead; if there is no cache, acknowledge() merely records the
            // server's count.
            Log::current().error(QStringLiteral("Failed to read unacknowledged stanzas: ")
                                 + describeError(std::current_exception()));
        }
    }
    if (!state_) {
        Log::current().info(QStringLiteral("No previous stream state found, will enable stream management"));
        co_return co_await onFailed();
    }

    Log::current().info(QStringLiteral("Attempting to resume stream with previd: ") + state_->id);
    auto request = std::make_shared<SMResume>();
    // The count tells the server which of its stanzas arrived, so it can send the later ones
    // again; previd names the stream to continue.
    request->h = state_->handled;
    request->previd = state_->id;
    auto resumeAnswer = transport_.sendAwait(kResumeHandler, request, QStringLiteral("sm:resumed"), kResumeSeconds);
    const PacketPtr answer = co_await std::move(resumeAnswer);
    // acknowledge() must take the confirmed stanzas out before resendUnacknowledged() drains the
    // rest, or the server would get them twice. With sequence 10, lastAck 6 and h 8, two of the
    // four stored stanzas are settled and the other two are resent.
    if (const auto *resumed = dynamic_cast<const SMResumed *>(answer.get())) {
        if (onResumed)
            onResumed();
        // What the server got of ours counts as acknowledged; the rest never
        // reached it and goes out again once the session runs.
        if (resumed->h)
            acknowledge(*resumed->h, key);
        transport_.emit(QStringLiteral("startSession"));
        resendUnacknowledged();
        co_return true;
    }
    if (const auto *failed = dynamic_cast<const SMFailed *>(answer.get()))
        Log::current().warning(QStringLiteral("SM resume failed: ") + failed->conditionText());
    // Reached for any answer that is not SMResumed, a null pointer included.
    co_return co_await onFailed();
}

// False means the stream runs without stream management. If binding failed, startSession has not
// been emitted either; after a refused or unanswered enable request it has.
QCoro::Task<bool> Session::enableStreamManagement(EnabledAction onEnabled) {
    const auto self = shared_from_this();
    if (!features_.streamManagement)
        co_return false;
    if (!boundJid_) {
        Log::current().info(QStringLiteral("Binding resource before enabling stream management..."));
        co_await bind();
        if (!boundJid_) {
            Log::current().warning(QStringLiteral("Failed to bind resource, cannot enable stream management"));
            co_return false;
        }
    }
    try {
        Log::current().info(QStringLiteral("Enabling stream management..."));
        auto enable = std::make_shared<SMEnable>();
        Log::current().info(QStringLiteral("Sending stream management enable request: ") + enable->toXmlString());
        auto enableAnswer = transport_.sendAwait(kEnableHandler, enable, QStringLiteral("sm:enabled"), kEnableSeconds);
        const PacketPtr answer = co_await std::move(enableAnswer);
        if (const auto *enabled = dynamic_cast<const SMEnabled *>(answer.get())) {
            Log::current().info(QStringLiteral("Stream management enabled successfully"));
            // Awaited before startSession is emitted, so the new stream id and zeroed counters are
            // in place when listeners begin to send.
            if (onEnabled)
                co_await onEnabled(*enabled);
            transport_.emit(QStringLiteral("startSession"));
            co_return true;
        }
        if (const auto *failed = dynamic_cast<const SMFailed *>(answer.get()))
            Log::current().warning(QStringLiteral("Stream management enable failed: ") + failed->conditionText());
        else
            Log::current().error(QStringLiteral("Stream management enable timed out - server did not respond"));
    } catch (...) {
        Log::current().error(QStringLiteral("Exception while enabling stream management: ")
                             + describeError(std::current_exception()));
    }
    // A refusal, silence or an exception, including the one onStreamEnabled() throws for a missing
    // id, still starts the session, only without resumption.
    transport_.emit(QStringLiteral("startSession"));
    co_return false;
}

QCoro::Task<void> Session::onStreamEnabled(const SMEnabled &answer) {
    const QString key = jidKey();
    if (key.isEmpty())
        co_return;
    // The counting methods treat an empty id as no stream at all, so such an answer is rejected
    // here and enableStreamManagement() catches the exception.
    if (!answer.id || answer.id->isEmpty())
        throw VexalException(QStringLiteral("Stream management enabled without an id"));
    // Both directions count from zero on a new stream, and saving under the same key replaces the
    // state of the old one.
    saveSMState(key, SMState{*answer.id, 0, 0, 0});
}

QCoro::Task<bool> Session::bind() {
    const auto self = shared_from_this();
    auto iq = std::make_shared<IQ>(true);
    iq->type = QStringLiteral("set");
    auto payload = std::make_shared<Bind>();
    payload->resource = transport_.jid().resource();
    iq->payload = payload;
    IQ result;
    try {
        auto sending = IQ::send(iq, transport_);
        result = co_await std::move(sending);
    } catch (...) {
        Log::current().warning(QStringLiteral("IQ bind result is missing"));
        co_return false;
    }
    const auto *bound = dynamic_cast<const Bind *>(result.payload.get());
    // An error reply, a foreign payload and an empty jid all count as failure, and boundJid_ keeps
    // its earlier value.
    if (!bound || result.error || bound->jid.isEmpty()) {
        Log::current().warning(QStringLiteral("IQ bind result is missing"));
        co_return false;
    }
    try {
        boundJid_ = JabberID(bound->jid);
    } catch (...) {
        Log::current().warning(QStringLiteral("IQ bind result is missing"));
        co_return false;
    }
    transport_.setBoundJid(boundJid_);
    // With stream management on offer, enableStreamManagement() emits startSession later; emitting
    // it here too would start the session twice.
    if (!features_.streamManagement)
        transport_.emit(QStringLiteral("startSession"));
    co_return true;
}

QCoro::Task<PacketPtr> Session::handleOutgoing(QString key, PacketPtr packet) {
    // Without a stream id there is nothing the server could resume, so
    // counting would only store a state the next start cannot use.
    if (!enabled_ || key.isEmpty() || !packet || !isStanza(*packet) || !state_ || state_->id.isEmpty())
        co_return packet;
    // Numbering starts at 1 after a fresh enable. Nothing suspends between reading the sequence
    // and storing the new one, so overlapping calls on one thread cannot take the same number.
    const SMCounter sequence = state_->sequence + 1;
    state_ = state_->copyWith(sequence);

    persistUnacked(sequence, packet->toXmlString());
    saveSMState(key, *state_);
    request();
    co_return packet;
}

// Takes numbers from the same sequence as handleOutgoing() but does not ask for an ack, so a later
// answer from the server settles this text.
void Session::handleRawOutgoing(const QString &key, const QString &text) {
    // Counted and kept like any other stanza: the server's acknowledgements
    // include it, and leaving it out would let an ack cover stanzas the
    // server has not received yet.
    if (!enabled_ || key.isEmpty() || !state_ || state_->id.isEmpty())
        return;
    const SMCounter sequence = state_->sequence + 1;
    state_ = state_->copyWith(sequence);
    persistUnacked(sequence, text);
    saveSMState(key, *state_);
}

// Every call adds one, so the caller must pick out the packets that count and call this once for
// each.
void Session::increaseInbound(const QString &key) {
    if (key.isEmpty())
        return;
    if (!state_ || state_->id.isEmpty())
        return;
    saveSMState(key, state_->copyWith(std::nullopt, state_->handled + 1));
}

void Session::sendAnswer(const QString &key) {
    const auto answer = std::make_shared<SMAnswer>();
    // The count is fixed now, together with the copy of the state saved below, so stanzas arriving
    // during the write do not make the answer claim more than was stored.
    answer->h = state_ ? state_->handled : 0;
    if (key.isEmpty() || !state_ || state_->id.isEmpty()) {
        transport_.send(answer);
        return;
    }
    // An ack lets the server forget what it covers. Acked before it is on
    // disk, the count could be lost with the process, and the next start
    // would resume with fewer stanzas than the server knows were handled,
    // which the server refuses. So the answer waits until the count it names
    // is stored (the store keeps its writes in order).
    [](std::weak_ptr<Session> weak, DatabaseController &database, QString key, SMState state,
       std::shared_ptr<SMAnswer> answer) -> QCoro::Task<void> {
        try {
            auto saving = database.saveSMStateToLocal(key, state);
            co_await std::move(saving);
        } catch (...) {
            // Without a working store the count cannot be kept either way;
            // answering keeps the stream alive.
            Log::current().error(QStringLiteral("Failed to persist SM state before answering: ")
                                 + describeError(std::current_exception()));
        }
        // The write holds only a weak pointer, so the session may be gone by now; the transport is
        // reached through it only if it is still alive.
        const auto self = weak.lock();
        // A stream that ended or changed meanwhile is not answered.
        if (!self || !self->state_ || self->state_->id != state.id)
            co_return;
        self->transport_.send(answer);
    }(weak_from_this(), transport_.database(), key, *state_, answer);
}

void Session::handleAnswer(const SMAnswer &answer, const QString &key) {
    if (!answer.h || key.isEmpty() || !state_ || state_->id.isEmpty())
        return;
    // A repeated count settles nothing new, so the log line and the database write are spared.
    if (state_ && *answer.h == state_->lastAck)
        return;
    acknowledge(*answer.h, key);
}

void Session::acknowledge(SMCounter h, const QString &key) {
    const SMCounter lastAck = state_ ? state_->lastAck : 0;
    // Unsigned subtraction stays right when the counter wraps: lastAck 4294967290 and h 4 give 10
    // newly acknowledged stanzas.
    SMCounter acked = h - lastAck; // modulo 2^32
    auto &database = transport_.database();
    const std::optional<std::size_t> cached =
        database.hasUnackedCache() ? std::optional<std::size_t>(database.unackedCount()) : std::nullopt;
    // state_ is read when save() runs, not here, so a sequence advanced by listeners during the
    // loop below is not overwritten with an older one.
    const auto save = [this, &key, h] {
        const SMState base = state_ ? *state_ : SMState{};
        saveSMState(key, base.copyWith(std::nullopt, std::nullopt, h));
    };
    // With no cache there are no texts to settle, and only the server's count is recorded.
    if (!cached) {
        save();
        return;
    }
    const auto count = static_cast<SMCounter>(*cached);
    // The remainder is computed in signed 64-bit, so a mismatch shows as a negative number: 3
    // cached and 5 acknowledged log -2.
    Log::current().warning(QStringLiteral("Acked: %1, Last acked: %2, Unacked: %3, Num acked: %4, Remaining: %5")
                               .arg(h)
                               .arg(lastAck)
                               .arg(count)
                               .arg(acked)
                               .arg(static_cast<qint64>(count) - static_cast<qint64>(acked)));
    // The loop may not pop more than is cached. With 3 cached and 5 acknowledged it settles 3, and
    // save() still records the server's h as lastAck.
    if (count < acked) {
        Log::current().error(
            QStringLiteral("Inconsistent sequence numbers from the server, ignoring and replacing ours with them"));
        acked = count;
    }
    for (SMCounter i = 0; i < acked; ++i) {
        const auto text = database.popUnacked();
        if (!text)
            return;
        if (text->startsWith(u"<message") || text->startsWith(u"<iq") || text->startsWith(u"<presence")) {
            // Listeners get the parsed packet where possible and the plain text otherwise, so a
            // stanza that no longer parses is still reported.
            if (const auto stanza = parseStoredStanza(*text))
                transport_.emit(QStringLiteral("ackedStanza"), stanza);
            else
                transport_.emit(QStringLiteral("ackedRaw"), *text);
        } else {
            transport_.emit(QStringLiteral("ackedRaw"), *text);
            return;
        }
    }
    save();
}

void Session::resendUnacknowledged() {
    auto &database = transport_.database();
    std::vector<PacketPtr> unacknowledged;
    // The queue is emptied before the first send, because handleOutgoing() stores each resent
    // stanza again and a loop doing both could meet its own copies.
    while (const auto text = database.popUnacked()) {
        if (auto stanza = parseStoredStanza(*text))
            unacknowledged.push_back(std::move(stanza));
    }
    if (unacknowledged.empty())
        return;
    // Counting starts again from what the server has: the resent stanzas are
    // counted anew as they go out.
    if (state_) {
        // With lastAck 8 and sequence 10, the sequence goes back to 8 and the two resent stanzas
        // become 9 and 10 again. Keeping 10 would number them 11 and 12, ahead of the server's
        // count.
        const SMState rewound = state_->copyWith(state_->lastAck);
        saveSMState(jidKey(), rewound);
    }
    Log::current().info(QStringLiteral("Resending %1 unacknowledged stanzas").arg(unacknowledged.size()));
    for (auto &stanza : unacknowledged)
        transport_.send(std::move(stanza));
}

void Session::request() {
    Log::current().warning(QStringLiteral("Requesting Ack"));
    transport_.send(std::make_shared<SMRequest>());
}

// A failed write is only logged, so that stanza may be missing after a restart although its number
// was used.
void Session::persistUnacked(SMCounter sequence, const QString &xml) {
    // Not waited for: the stanza goes out whether or not the store keeps up.
    [](DatabaseController &database, SMCounter sequence, QString xml) -> QCoro::Task<void> {
        try {
            auto writing = database.writeUnackeds(sequence, xml);
            co_await std::move(writing);
        } catch (...) {
            Log::current().error(QStringLiteral("Failed to persist unacked stanza (seq=%1): %2")
                                     .arg(sequence)
                                     .arg(describeError(std::current_exception())));
        }
    }(transport_.database(), sequence, xml);
}

// Only memory is cleared. The stored state stays in the database for a later session to resume,
// and the installed hooks let packets through uncounted.
void Session::clearSession() {
    boundJid_.reset();
    state_.reset();
    enabled_ = false;
}

void Session::saveSMState(const QString &key, const SMState &state) {
    // Set before the write begins, so callers see the new counters at once, whatever becomes of
    // the write.
    state_ = state;
    // The values are parameters rather than captures because a coroutine copies its parameters
    // into its frame, while captures would vanish with this temporary lambda at the first
    // suspension. The database is a reference and must outlive the write.
    [](DatabaseController &database, QString key, SMState state) -> QCoro::Task<void> {
        try {
            auto saving = database.saveSMStateToLocal(key, state);
            co_await std::move(saving);
        } catch (...) {
            Log::current().error(QStringLiteral("Failed to persist SM state: ") + describeError(std::current_exception()));
        }
    }(transport_.database(), key, state);
}

} // namespace vexal
