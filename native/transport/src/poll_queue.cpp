/*
 * Passes events from the threads that push them to the one that polls, all under one mutex.
 * Arrivals line up in waiting_; poll moves the oldest into pending_, and the accessors read only
 * that. The reader polls, reads, then clears: without the clear, poll keeps answering with the
 * same event.
 */
#include "poll_queue.h"

#include "vexal_transport.h"

#include <utility>

namespace vexal_transport {

void PollQueue::pushState(int state) { push({VEXAL_TRANSPORT_POLL_STATE, state, {}}); }

void PollQueue::pushStanza(std::string text) { push({VEXAL_TRANSPORT_POLL_STANZA, 0, std::move(text)}); }

void PollQueue::pushError(int code, std::string message) {
    push({VEXAL_TRANSPORT_POLL_ERROR, code, std::move(message)});
}

void PollQueue::push(Event event) {
    std::lock_guard lock(mutex_);
    // Joining on arrival keeps poll() cheap whatever the backlog.
    if (event.kind == VEXAL_TRANSPORT_POLL_STANZA && !waiting_.empty() &&
        waiting_.back().kind == VEXAL_TRANSPORT_POLL_STANZA) {
        // Only the last waiting event is joined, so order against states and errors holds: "<a/>"
        // then "<b/>" become "<a/><b/>", but stay apart with a state between them.
        waiting_.back().text += event.text;
        return;
    }
    waiting_.push_back(std::move(event));
}

int PollQueue::poll() {
    std::lock_guard lock(mutex_);
    if (!pending_) {
        if (waiting_.empty())
            return VEXAL_TRANSPORT_POLL_NONE;
        pending_ = std::move(waiting_.front());
        waiting_.pop_front();
    }
    return pending_->kind;
}

void PollQueue::clear() {
    std::lock_guard lock(mutex_);
    pending_.reset();
}

std::optional<int> PollQueue::pendingState() const {
    std::lock_guard lock(mutex_);
    if (!pending_ || pending_->kind != VEXAL_TRANSPORT_POLL_STATE)
        return std::nullopt;
    return pending_->code;
}

const std::string *PollQueue::pendingText(int kind) const {
    std::lock_guard lock(mutex_);
    if (!pending_ || pending_->kind != kind)
        return nullptr;
    // The pointer outlives the lock; it holds because poll never replaces a pending event.
    return &pending_->text;
}

std::optional<int> PollQueue::pendingErrorCode() const {
    std::lock_guard lock(mutex_);
    if (!pending_ || pending_->kind != VEXAL_TRANSPORT_POLL_ERROR)
        return std::nullopt;
    return pending_->code;
}

} // namespace vexal_transport
