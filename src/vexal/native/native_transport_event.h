#pragma once

#include <QString>

#include <functional>

namespace vexal {

// One event polled from the native transport.
struct NativeTransportEvent {
    enum class Kind { State, Stanza, Error };
    Kind kind;
    int code = 0; // state code, or error code
    QString text; // stanza text, or error message

    bool operator==(const NativeTransportEvent &) const = default;
};

// Receives every polled event; the owner queues it so it is handled after the tick.
using NativeEventPort = std::function<void(NativeTransportEvent)>;

} // namespace vexal
