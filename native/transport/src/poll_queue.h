#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

namespace vexal_transport {

// Events waiting for the poller. The I/O thread pushes, the owner polls; the
// event handed out by poll() stays put (and its text valid) until clear().
// Stanza events waiting next to each other are handed out as one, their texts
// joined in order, so one poll tick takes in every frame that has arrived.
class PollQueue {
public:
    struct Event {
        int kind = 0; // VEXAL_TRANSPORT_POLL_*
        int code = 0; // state or error code
        std::string text;
    };

    void pushState(int state);
    void pushStanza(std::string text);
    void pushError(int code, std::string message);

    // Kind of the pending event, taking the next one in when none is pending.
    int poll();
    void clear();

    // Fields of the pending event; nullopt when no event of that kind is pending.
    std::optional<int> pendingState() const;
    // Points into the pending event: valid until clear().
    const std::string *pendingText(int kind) const;
    std::optional<int> pendingErrorCode() const;

private:
    void push(Event event);

    mutable std::mutex mutex_;
    std::deque<Event> waiting_;
    std::optional<Event> pending_;
};

} // namespace vexal_transport
