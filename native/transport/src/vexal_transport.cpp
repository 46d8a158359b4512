// The C interface: every entry point catches everything, since no C++
// exception may cross into the caller.
#include "vexal_transport.h"

#include "connection_settings.h"
#include "transport_handle.h"

#include <new>

using vexal_transport::ConnectionSettings;
using vexal_transport::TransportHandle;

namespace {

// The cast checks nothing: the pointer must come from vexal_transport_create and not yet have been
// destroyed.
TransportHandle *toHandle(void *handle) { return static_cast<TransportHandle *>(handle); }

// Either out-pointer may be null and is then skipped. A missing or empty text gives a null pointer
// and length 0; "abc" gives its address and 3.
void setOut(const std::string *text, const uint8_t **data, uint32_t *length) {
    if (data != nullptr)
        *data = (text != nullptr && !text->empty()) ? reinterpret_cast<const uint8_t *>(text->data()) : nullptr;
    if (length != nullptr)
        *length = (text != nullptr) ? static_cast<uint32_t>(text->size()) : 0;
}

} // namespace

extern "C" {

void *vexal_transport_create(const CTransportConfig *config) {
    if (config == nullptr)
        return nullptr;
    try {
        auto settings = ConnectionSettings::fromConfig(*config);
        if (!settings)
            return nullptr;
        // The constructor loads the trust store and starts the I/O thread; if either throws, the
        // caller gets NULL. The handle is released by vexal_transport_destroy.
        return new TransportHandle(std::move(*settings));
    } catch (...) {
        return nullptr;
    }
}

int32_t vexal_transport_connect(void *handle) {
    if (handle == nullptr)
        return VEXAL_TRANSPORT_ERROR_INVALID_ARGUMENT;
    try {
        // Must live until connect has returned, since shutdown waits for this count before the
        // handle is deleted.
        TransportHandle::CallScope scope(*toHandle(handle));
        return toHandle(handle)->connect();
    } catch (...) {
        return VEXAL_TRANSPORT_ERROR_INTERNAL;
    }
}

int32_t vexal_transport_send(void *handle, const uint8_t *data, uint32_t length) {
    if (handle == nullptr)
        return VEXAL_TRANSPORT_ERROR_INVALID_ARGUMENT;
    try {
        TransportHandle::CallScope scope(*toHandle(handle));
        return toHandle(handle)->send(data, length);
    } catch (...) {
        return VEXAL_TRANSPORT_ERROR_INTERNAL;
    }
}

void vexal_transport_disconnect(void *handle) {
    if (handle == nullptr)
        return;
    try {
        TransportHandle::CallScope scope(*toHandle(handle));
        toHandle(handle)->disconnect();
    } catch (...) {
    }
}

void vexal_transport_destroy(void *handle) {
    if (handle == nullptr)
        return;
    try {
        // The order matters: disconnect tries a clean close, shutdown refuses new attempts and
        // waits for counted calls, and delete then joins the I/O thread. No CallScope is taken
        // here, because shutdown would wait for it forever.
        toHandle(handle)->disconnect();
        toHandle(handle)->shutdown();
    } catch (...) {
    }
    delete toHandle(handle);
}

int32_t vexal_transport_poll(void *handle) {
    if (handle == nullptr)
        return VEXAL_TRANSPORT_POLL_NONE;
    try {
        return toHandle(handle)->events().poll();
    } catch (...) {
        return VEXAL_TRANSPORT_POLL_NONE;
    }
}

void vexal_transport_poll_clear(void *handle) {
    if (handle != nullptr)
        toHandle(handle)->events().clear();
}

int32_t vexal_transport_get_polled_state(void *handle) {
    if (handle == nullptr)
        return VEXAL_TRANSPORT_STATE_DISCONNECTED;
    // Code 0 is also the answer when no state event is pending, so callers tell the two apart by
    // the kind poll returned.
    return toHandle(handle)->events().pendingState().value_or(VEXAL_TRANSPORT_STATE_DISCONNECTED);
}

void vexal_transport_get_polled_stanza(void *handle, const uint8_t **data, uint32_t *length) {
    setOut(handle ? toHandle(handle)->events().pendingText(VEXAL_TRANSPORT_POLL_STANZA) : nullptr, data, length);
}

void vexal_transport_get_polled_error(void *handle, int32_t *code, const uint8_t **message, uint32_t *length) {
    // Code and text are read under separate locks but belong to the same event, as it stays
    // pending until cleared. Without a pending error the code is 0.
    if (code != nullptr)
        *code = handle ? toHandle(handle)->events().pendingErrorCode().value_or(0) : 0;
    setOut(handle ? toHandle(handle)->events().pendingText(VEXAL_TRANSPORT_POLL_ERROR) : nullptr, message, length);
}

void vexal_transport_get_resolved_host(void *handle, const uint8_t **data, uint32_t *length) {
    if (handle == nullptr) {
        setOut(nullptr, data, length);
        return;
    }
    try {
        // resolvedHost copies a string and can throw, for example when memory runs out; the caller
        // then gets an empty value.
        setOut(&toHandle(handle)->resolvedHost(), data, length);
    } catch (...) {
        setOut(nullptr, data, length);
    }
}

void vexal_transport_get_last_error(void *handle, const uint8_t **data, uint32_t *length) {
    if (handle == nullptr) {
        setOut(nullptr, data, length);
        return;
    }
    try {
        setOut(&toHandle(handle)->lastError(), data, length);
    } catch (...) {
        setOut(nullptr, data, length);
    }
}

} // extern "C"
