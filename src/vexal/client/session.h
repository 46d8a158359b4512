#pragma once

#include "vexal/client/sm_counter.h"
#include "vexal/client/stream_features.h"
#include "vexal/database/sm_state.h"
#include "vexal/jid/jabber_id.h"
#include "vexal/stanza/packet.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace vexal {

class SMAnswer;
class SMEnabled;
class Transport;

// One negotiated stream: the bound JID and the stream-management state.
// A new session is made for every stream:features the server sends.
class Session : public std::enable_shared_from_this<Session> {
public:
    using Action = std::function<void()>;
    using FailedAction = std::function<QCoro::Task<bool>()>;
    using EnabledAction = std::function<QCoro::Task<void>(const SMEnabled &)>;

    static constexpr int kResumeSeconds = 2;
    static constexpr int kEnableSeconds = 5;

    Session(Transport &transport, StreamFeatures features);

    // The account's key in the stream-management store: the bound bare JID,
    // else the requested one.
    QString jidKey() const;

    // The "sm" feature: resume the stored stream, else bind and enable.
    QCoro::Task<bool> negotiateStreamManagement();
    QCoro::Task<bool> resume(QString jidKey, Action onResumed, FailedAction onFailed);
    QCoro::Task<bool> enableStreamManagement(EnabledAction onEnabled);
    QCoro::Task<bool> bind();

    // Counts an outgoing stanza, keeps it until acknowledged and asks for an ack.
    QCoro::Task<PacketPtr> handleOutgoing(QString jidKey, PacketPtr packet);
    void increaseInbound(const QString &jidKey);
    void handleRawOutgoing(const QString &jidKey, const QString &text);
    // Answers an ack request with the handled count, once that count is stored.
    void sendAnswer(const QString &jidKey);
    void handleAnswer(const SMAnswer &answer, const QString &jidKey);
    void request();
    void clearSession();
    void saveSMState(const QString &jidKey, const SMState &state);

    const std::optional<JabberID> &boundJid() const noexcept { return boundJid_; }
    const std::optional<SMState> &state() const noexcept { return state_; }
    bool isEnabled() const noexcept { return enabled_; }
    void setEnabled(bool enabled) noexcept { enabled_ = enabled; }
    const StreamFeatures &features() const noexcept { return features_; }

private:
    QCoro::Task<bool> fallBackToEnable();
    QCoro::Task<void> onStreamEnabled(const SMEnabled &answer);
    void acknowledge(SMCounter h, const QString &jidKey);
    void resendUnacknowledged();
    void persistUnacked(SMCounter sequence, const QString &xml);

    Transport &transport_;
    StreamFeatures features_;
    std::optional<JabberID> boundJid_;
    std::optional<SMState> state_;
    bool enabled_ = false;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

} // namespace vexal
