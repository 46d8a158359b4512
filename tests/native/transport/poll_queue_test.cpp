/*
 * Pins down how PollQueue hands out stanzas, errors and states one event at a time: poll makes the
 * front event pending, the pending accessors read it, and clear releases it. Stanzas waiting side
 * by side are joined when polled, while other kinds keep their place between them.
 */
#include "poll_queue.h"

#include "vexal_transport.h"

#include <gtest/gtest.h>

using vexal_transport::PollQueue;

namespace {

TEST(PollQueue, FramesWaitingTogetherAreHandedOverAsOneStanza) {
    PollQueue queue;
    queue.pushStanza("<open/>");
    queue.pushStanza("<features/>");
    queue.pushStanza("<iq/>");

    ASSERT_EQ(queue.poll(), VEXAL_TRANSPORT_POLL_STANZA);
    EXPECT_EQ(*queue.pendingText(VEXAL_TRANSPORT_POLL_STANZA), "<open/><features/><iq/>");
    // One clear releases the whole joined text, not just its first frame.
    queue.clear();
    EXPECT_EQ(queue.poll(), VEXAL_TRANSPORT_POLL_NONE);
}

TEST(PollQueue, StatesAndErrorsKeepTheirPlaceBetweenStanzas) {
    PollQueue queue;
    queue.pushStanza("a");
    queue.pushStanza("b");
    // This error ends the run of stanzas: "a" and "b" are joined, while "c" comes out on its own
    // after the error and the state.
    queue.pushError(VEXAL_TRANSPORT_ERROR_READ, "closed");
    queue.pushState(VEXAL_TRANSPORT_STATE_DISCONNECTED);
    queue.pushStanza("c");

    ASSERT_EQ(queue.poll(), VEXAL_TRANSPORT_POLL_STANZA);
    EXPECT_EQ(*queue.pendingText(VEXAL_TRANSPORT_POLL_STANZA), "ab");
    queue.clear();
    ASSERT_EQ(queue.poll(), VEXAL_TRANSPORT_POLL_ERROR);
    EXPECT_EQ(queue.pendingErrorCode(), VEXAL_TRANSPORT_ERROR_READ);
    EXPECT_EQ(*queue.pendingText(VEXAL_TRANSPORT_POLL_ERROR), "closed");
    // Asking for the text of a kind that is not pending gives null rather than the error's text.
    EXPECT_EQ(queue.pendingText(VEXAL_TRANSPORT_POLL_STANZA), nullptr);
    queue.clear();
    ASSERT_EQ(queue.poll(), VEXAL_TRANSPORT_POLL_STATE);
    EXPECT_EQ(queue.pendingState(), VEXAL_TRANSPORT_STATE_DISCONNECTED);
    queue.clear();
    ASSERT_EQ(queue.poll(), VEXAL_TRANSPORT_POLL_STANZA);
    EXPECT_EQ(*queue.pendingText(VEXAL_TRANSPORT_POLL_STANZA), "c");
}

// The caller reads the buffer after poll and before clear, while the I/O
// thread may push more: the pending text must neither move nor grow.
TEST(PollQueue, PendingEventStaysUntilClearedWhileMoreArrives) {
    PollQueue queue;
    queue.pushStanza("first");
    ASSERT_EQ(queue.poll(), VEXAL_TRANSPORT_POLL_STANZA);
    const std::string *pending = queue.pendingText(VEXAL_TRANSPORT_POLL_STANZA);
    // The buffer address is kept as well as the string's, since appending could reallocate the
    // characters while the string object stays in place.
    const char *bytes = pending->data();

    queue.pushStanza("second");
    queue.pushStanza("third");
    // Polling again without a clear reports the same event and must not take in the new stanzas.
    EXPECT_EQ(queue.poll(), VEXAL_TRANSPORT_POLL_STANZA);
    EXPECT_EQ(queue.pendingText(VEXAL_TRANSPORT_POLL_STANZA), pending);
    EXPECT_EQ(pending->data(), bytes);
    EXPECT_EQ(*pending, "first");

    queue.clear();
    ASSERT_EQ(queue.poll(), VEXAL_TRANSPORT_POLL_STANZA);
    EXPECT_EQ(*queue.pendingText(VEXAL_TRANSPORT_POLL_STANZA), "secondthird");
}

TEST(PollQueue, NothingPendingGivesNoValues) {
    PollQueue queue;
    EXPECT_EQ(queue.poll(), VEXAL_TRANSPORT_POLL_NONE);
    // Clearing with nothing pending is allowed and changes nothing.
    queue.clear();
    EXPECT_EQ(queue.pendingState(), std::nullopt);
    EXPECT_EQ(queue.pendingErrorCode(), std::nullopt);
    EXPECT_EQ(queue.pendingText(VEXAL_TRANSPORT_POLL_STANZA), nullptr);
}

} // namespace
