/*
 * Checks the event bus: listeners registered under a name with on() are called by emit() in order,
 * and the function that on() returns takes its listener off again, at whatever moment it is
 * called.
 */
#include "vexal/handler/eventius.h"

#include <gtest/gtest.h>

#include <vector>

using vexal::Eventius;

TEST(Eventius, CallsListenersOfTheNameInRegistrationOrderWithTheData) {
    Eventius bus;
    std::vector<QString> calls;
    // any_cast throws if the payload has another type, so the emit below passes a QString and not
    // a plain literal.
    bus.on("state", [&](const std::any &data) { calls.push_back("first " + std::any_cast<QString>(data)); });
    bus.on("other", [&](const std::any &) { calls.push_back("other"); });
    bus.on("state", [&](const std::any &data) { calls.push_back("second " + std::any_cast<QString>(data)); });
    bus.emit("state", QString("up"));
    EXPECT_EQ(calls, (std::vector<QString>{"first up", "second up"}));
    bus.emit("nobody listens");
}

TEST(Eventius, UnsubscribeRemovesExactlyThatListener) {
    Eventius bus;
    int first = 0;
    int second = 0;
    auto removeFirst = bus.on("e", [&](const std::any &) { ++first; });
    bus.on("e", [&](const std::any &) { ++second; });
    removeFirst();
    // A repeated removal does nothing; above all it must not hit the second listener.
    removeFirst();
    bus.emit("e");
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST(Eventius, UnsubscribingAfterTheBusIsGoneIsHarmless) {
    Eventius::Unsubscribe remove;
    {
        Eventius bus;
        remove = bus.on("e", [](const std::any &) {});
    }
    remove();
}

TEST(Eventius, AListenerMayUnsubscribeItselfWhileBeingCalled) {
    Eventius bus;
    int calls = 0;
    Eventius::Unsubscribe remove;
    // Captured by reference, because remove receives its value only after on() has returned.
    remove = bus.on("e", [&](const std::any &) {
        ++calls;
        remove();
    });
    bus.emit("e");
    bus.emit("e");
    EXPECT_EQ(calls, 1);
}
