/*
 * Wraps one native connection handle so that a blocking connect on a worker thread, polling on the
 * owner's thread and teardown can overlap. Each native call on an existing handle first registers
 * a use of it; the mutex guards only the handle and the count and is not held during the call.
 * Polling turns native events into values and passes them to the event port. Teardown takes the
 * handle away first, then waits for the registered uses to end before freeing it.
 */
#include "vexal/native/vexal_transport_native.h"

#include "vexal/native/native_transport_library.h"
#include "vexal/native/transport_config_helper.h"
#include "vexal_transport.h"

#include <QTimer>

#include <chrono>
#include <utility>

namespace vexal {
namespace {

constexpr std::chrono::milliseconds pollInterval{2};

// The result is a copy, independent of the native buffer. The length is in bytes, and a null
// pointer or zero length gives an empty string.
QString decode(const uint8_t *data, uint32_t length) {
    if (data == nullptr || length == 0)
        return {};
    return QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(length));
}

} // namespace

// Holds the handle in use for one native call; empty when there is no handle.
class VexalTransportNative::HandleUse {
public:
    // Reading the handle and raising the count happen under one lock, so destroy() either sees
    // this use or has already taken the handle away. With connect running on a worker the count is
    // 1; a poll tick makes it 2 and then 1 again.
    explicit HandleUse(const VexalTransportNative &owner) : owner_(owner) {
        std::lock_guard lock(owner_.mutex_);
        handle_ = owner_.handle_;
        if (handle_ != nullptr)
            ++owner_.uses_;
    }
    ~HandleUse() {
        if (handle_ == nullptr)
            return;
        std::lock_guard lock(owner_.mutex_);
        // Notified with the lock held, so a waiting destroy() cannot go on and end the condition
        // variable's life while it is being signalled.
        if (--owner_.uses_ == 0)
            owner_.usesEnded_.notify_all();
    }
    HandleUse(const HandleUse &) = delete;
    HandleUse &operator=(const HandleUse &) = delete;

    void *handle() const { return handle_; }

private:
    const VexalTransportNative &owner_;
    void *handle_ = nullptr;
};

std::unique_ptr<VexalTransportNative> VexalTransportNative::create(const QString &host, quint16 port,
                                                                   quint32 transportMode, quint32 timeValue,
                                                                   const QString &serviceDomain,
                                                                   const QString &secondName, bool flag,
                                                                   const QString &webSocketPath,
                                                                   NativeEventPort eventPort) {
    auto &library = NativeTransportLibrary::instance();
    // Checked first so that an absent library gives nullptr; ensureBindings() alone would throw
    // for it.
    if (!library.load())
        return nullptr;
    const auto &native = library.ensureBindings();
    void *handle = nullptr;
    {
        const TransportConfigHelper config(host, port, transportMode, timeValue, serviceDomain, secondName, flag,
                                           webSocketPath);
        handle = native.create(config.config());
    }
    if (handle == nullptr)
        return nullptr;
    return std::make_unique<VexalTransportNative>(ConstructionKey{}, handle, std::move(eventPort));
}

bool VexalTransportNative::isLibraryAvailable() { return NativeTransportLibrary::instance().load(); }

VexalTransportNative::VexalTransportNative(const ConstructionKey &, void *handle, NativeEventPort eventPort)
    : handle_(handle), eventPort_(std::move(eventPort)) {}

VexalTransportNative::~VexalTransportNative() { destroy(); }

int VexalTransportNative::connect() {
    // Held for the whole blocking call, which is what makes destroy() wait for it.
    const HandleUse use(*this);
    if (use.handle() == nullptr)
        return -1;
    return NativeTransportLibrary::instance().ensureBindings().connect(use.handle());
}

int VexalTransportNative::send(const QByteArray &bytes) {
    const HandleUse use(*this);
    if (use.handle() == nullptr)
        return -1;
    return NativeTransportLibrary::instance().ensureBindings().send(
        use.handle(), reinterpret_cast<const uint8_t *>(bytes.constData()), static_cast<uint32_t>(bytes.size()));
}

void VexalTransportNative::startPolling() {
    if (!hasHandle())
        return;
    stopPolling();
    pollTimer_.reset(new QTimer);
    pollTimer_->setTimerType(Qt::PreciseTimer);
    pollTimer_->setInterval(pollInterval);
    // The lambda keeps a bare this. That holds because the destructor stops the timer through
    // destroy() before the members go.
    QObject::connect(pollTimer_.get(), &QTimer::timeout, [this] { drainPoll(); });
    pollTimer_->start();
}

void VexalTransportNative::drainPoll() {
    // The port may tear this wrapper down, so it runs after the handle is let go.
    if (auto event = takePolledEvent())
        eventPort_(std::move(*event));
}

// The use ends on return, before drainPoll() calls the port. If it were still held, a port that
// calls destroy() would wait on its own thread for a count that could not reach 0.
std::optional<NativeTransportEvent> VexalTransportNative::takePolledEvent() {
    const HandleUse use(*this);
    void *handle = use.handle();
    if (handle == nullptr)
        return std::nullopt;
    const auto &native = NativeTransportLibrary::instance().ensureBindings();
    switch (native.poll(handle)) {
    case VEXAL_TRANSPORT_POLL_STATE: {
        const int state = native.getPolledState(handle);
        native.pollClear(handle);
        return NativeTransportEvent{NativeTransportEvent::Kind::State, state, {}};
    }
    case VEXAL_TRANSPORT_POLL_STANZA: {
        const uint8_t *data = nullptr;
        uint32_t length = 0;
        native.getPolledStanza(handle, &data, &length);
        // Copied before the clear: the native side may free its buffer then.
        const bool present = data != nullptr && length != 0;
        QString text = decode(data, length);
        native.pollClear(handle);
        // An empty stanza is cleared but reported as no event. An error with an empty message is
        // still reported, since its code carries the news.
        if (!present)
            return std::nullopt;
        return NativeTransportEvent{NativeTransportEvent::Kind::Stanza, 0, std::move(text)};
    }
    case VEXAL_TRANSPORT_POLL_ERROR: {
        int32_t code = 0;
        const uint8_t *message = nullptr;
        uint32_t length = 0;
        native.getPolledError(handle, &code, &message, &length);
        QString text = decode(message, length);
        native.pollClear(handle);
        return NativeTransportEvent{NativeTransportEvent::Kind::Error, code, std::move(text)};
    }
    default:
        // Nothing pending, or a kind this side does not know: left for the
        // native side, not cleared.
        return std::nullopt;
    }
}

void VexalTransportNative::disconnect() {
    const HandleUse use(*this);
    if (use.handle() == nullptr)
        return;
    // No further ticks come after this, so events the native side raises while closing do not
    // reach the port unless polling is started again.
    stopPolling();
    NativeTransportLibrary::instance().ensureBindings().disconnect(use.handle());
}

void VexalTransportNative::destroy() {
    stopPolling();
    void *handle = nullptr;
    bool inUse = false;
    {
        std::lock_guard lock(mutex_);
        // From here on a new HandleUse finds null and cannot raise the count, so uses_ can only
        // fall. A second destroy() also gets null and returns below.
        handle = std::exchange(handle_, nullptr);
        inUse = uses_ > 0;
    }
    if (handle == nullptr)
        return;
    const auto &native = NativeTransportLibrary::instance().ensureBindings();
    if (inUse) {
        // A connect on a worker thread still holds the handle: end it, then
        // wait for it to return before the handle is freed.
        native.disconnect(handle);
        std::unique_lock lock(mutex_);
        usesEnded_.wait(lock, [this] { return uses_ == 0; });
    }
    // No use is left here: either the count was 0 when the handle was taken, or the wait above saw
    // it reach 0.
    native.destroy(handle);
}

void VexalTransportNative::DeleteLater::operator()(QObject *object) const { object->deleteLater(); }

void VexalTransportNative::stopPolling() {
    if (pollTimer_) {
        // reset() only schedules the deletion, so the timer is stopped first; otherwise it could
        // tick again before the event loop deletes it.
        pollTimer_->stop();
        pollTimer_.reset();
    }
}

QString VexalTransportNative::lastError() const {
    const HandleUse use(*this);
    if (use.handle() == nullptr)
        return {};
    const uint8_t *data = nullptr;
    uint32_t length = 0;
    NativeTransportLibrary::instance().ensureBindings().getLastError(use.handle(), &data, &length);
    // Decoded while the use is still held, so the handle cannot be freed during the copy.
    return decode(data, length);
}

QString VexalTransportNative::resolvedHost() const {
    const HandleUse use(*this);
    if (use.handle() == nullptr)
        return {};
    const uint8_t *data = nullptr;
    uint32_t length = 0;
    NativeTransportLibrary::instance().ensureBindings().getResolvedHost(use.handle(), &data, &length);
    return decode(data, length);
}

bool VexalTransportNative::hasHandle() const {
    std::lock_guard lock(mutex_);
    return handle_ != nullptr;
}

} // namespace vexal
