/*
 * Checks the life of a request made with IQ::send: it is written to the transport, a handler for
 * its answer is registered with the Router, and the task ends with the answer or with a
 * StanzaException on time-out. Answers are routed from a timer, so they arrive only once runTask
 * is waiting on the send. The Router is one shared instance, which is why the tests look at its
 * handler names and the fixture empties it afterwards. The later tests cover two sends of the same
 * IQ, which must not overlap.
 */
#include "fake_transport.h"
#include "run_task.h"

#include "vexal/handler/router.h"
#include "vexal/stanza/iq.h"
#include "vexal/stanza/stanza_exception.h"

#include <QTimer>

#include <gtest/gtest.h>

using namespace vexal;
using namespace std::chrono_literals;
using ostrel::testing::FakeTransport;
using ostrel::testing::runTask;

namespace {

class IQSend : public ::testing::Test {
protected:
    // A test that stops early can leave its handler registered, and in the shared Router it would
    // still be there for the next test.
    void TearDown() override {
        for (const auto &name : Router::instance().handlerNames())
            Router::instance().removeHandler(name);
    }

    // The IQ is built with an id, which an answer has to repeat to be matched with the request.
    std::shared_ptr<IQ> request(const QString &type = "get") {
        auto iq = std::make_shared<IQ>(true);
        iq->type = type;
        iq->to = JabberID("pubsub.example.com");
        return iq;
    }

    // Delivers an answer to the request through the router, as the stream would.
    void answerLater(const IQ &request, const QString &type, std::optional<ErrorStanza> error = std::nullopt,
                     std::optional<JabberID> from = std::nullopt) {
        auto answer = std::make_shared<IQ>();
        answer->type = type;
        answer->id = request.id;
        // Without an explicit sender the answer comes from the addressee, the one sender the
        // request accepts; passing another address makes it a foreign answer.
        answer->from = from ? from : request.to;
        answer->error = std::move(error);
        // The delay lets a test call this before IQ::send: by the time the timer fires, the
        // handler is registered. The answer is captured by value, so the shared pointer keeps it
        // alive after this function returns.
        QTimer::singleShot(5ms, [this, answer] { Router::instance().route(answer, transport); });
    }

    FakeTransport transport;
};

TEST_F(IQSend, ResultAnswerCompletesTheSendAndRunsTheCallback) {
    auto iq = request();
    int results = 0;
    int failures = 0;
    answerLater(*iq, "result");
    const IQ answer = runTask(IQ::send(
        iq, transport,
        [&](const IQ &) -> QCoro::Task<void> {
            ++results;
            co_return;
        },
        [&](const ErrorStanza &) -> QCoro::Task<void> {
            ++failures;
            co_return;
        }));
    EXPECT_EQ(answer.type, "result");
    EXPECT_EQ(results, 1);
    EXPECT_EQ(failures, 0);
    ASSERT_EQ(transport.sent.size(), 1u);
    // Comparing the pointers shows that the caller's own IQ was sent and not a copy.
    EXPECT_EQ(transport.sent.front().get(), iq.get());
    // The handler is gone and the time-out of that name cancelled.
    EXPECT_TRUE(Router::instance().handlerNames().empty());
    EXPECT_FALSE(transport.schedules.contains(iq->handlerName));
}

TEST_F(IQSend, ErrorAnswerRunsOnlyTheFailureCallbackWithTheErrorChild) {
    auto iq = request("set");
    ErrorStanza error;
    error.type = "auth";
    error.text = "denied";
    // Stays empty unless the failure callback runs, so the comparison at the end also proves that
    // it was called.
    std::optional<ErrorStanza> seen;
    int results = 0;
    answerLater(*iq, "error", error);
    const IQ answer = runTask(IQ::send(
        iq, transport,
        [&](const IQ &) -> QCoro::Task<void> {
            ++results;
            co_return;
        },
        [&](const ErrorStanza &received) -> QCoro::Task<void> {
            seen = received;
            co_return;
        }));
    // An error answer is returned like a result; only a missing answer makes the send throw.
    EXPECT_EQ(answer.type, "error");
    EXPECT_EQ(results, 0);
    EXPECT_EQ(seen, error);
}

TEST_F(IQSend, AnswersFromAnyoneButTheAddresseeAreIgnored) {
    auto iq = request();
    // The id and type are those of a proper answer, so the sender alone decides that it is ignored
    // and the send times out.
    answerLater(*iq, "result", std::nullopt, JabberID("mallory@example.com/x"));
    try {
        // The send gives up after 1 second; the 5s given to runTask leave room for that to happen
        // first.
        runTask(IQ::send(iq, transport, {}, {}, 1), 5s);
        FAIL() << "a forged answer was taken";
    } catch (const StanzaException &) {
    }
}

TEST_F(IQSend, NoAnswerFailsWithTheTimeoutException) {
    auto iq = request();
    try {
        runTask(IQ::send(iq, transport, {}, {}, 1), 5s);
        FAIL() << "no time-out";
    } catch (const StanzaException &e) {
        EXPECT_EQ(e.message(), "Waiting for response from server timed out after 1s");
        EXPECT_TRUE(e.toString().endsWith(": Error Type: cancel, Condition: remote-server-timeout"));
    }
    EXPECT_TRUE(Router::instance().handlerNames().empty());
    // A late answer finds no handler.
    auto late = std::make_shared<IQ>();
    late->type = "result";
    late->id = iq->id;
    Router::instance().route(late, transport);
    // The count is still that of the request itself: routing the late answer caused no further
    // write.
    EXPECT_EQ(transport.sent.size(), 1u);
}

TEST_F(IQSend, TheTransportsScheduledTimeoutRemovesTheHandler) {
    auto iq = request();
    auto pending = IQ::send(iq, transport, {}, {}, 1);
    // The handler is already there before the task is awaited, because the send runs up to its
    // first suspension when it is called.
    ASSERT_EQ(Router::instance().handlerNames().size(), 1u);
    // Runs the time-out scheduled under the handler's name right away. The handler goes at once,
    // and the pending task still has to end with the exception instead of hanging.
    transport.fire(iq->handlerName);
    EXPECT_TRUE(Router::instance().handlerNames().empty());
    EXPECT_THROW(runTask(std::move(pending), 5s), StanzaException);
}

// Notes for every write whether the first of two sends had finished by then,
// and answers the second write itself.
class TurnTakingTransport : public FakeTransport {
public:
    bool firstFinished = false;
    std::vector<bool> firstFinishedAtWrite;
    std::function<void()> onSecondWrite;

    void send(PacketPtr packet) override {
        // The base class records the packet first, so the size checked below already includes this
        // write.
        FakeTransport::send(std::move(packet));
        firstFinishedAtWrite.push_back(firstFinished);
        if (sent.size() == 2 && onSecondWrite)
            onSecondWrite();
    }
};

// Sets `done` the moment the task ends, before anything else runs.
QCoro::Task<IQ> markWhenDone(QCoro::Task<IQ> task, bool &done) {
    // The destructor runs when the coroutine body is left, by co_return or by an exception, so a
    // send that times out sets the flag too.
    struct Mark {
        bool &done;
        ~Mark() { done = true; }
    } mark{done};
    co_return co_await std::move(task);
}

TEST_F(IQSend, ConcurrentSendsOfOneIqTakeTurns) {
    // The first send can end in two ways, and both must let the second one go ahead.
    for (const bool firstAnswered : {true, false}) {
        SCOPED_TRACE(firstAnswered ? "first answered" : "first timed out");
        TurnTakingTransport turns;
        auto iq = request();
        // Both sends use one IQ and so one id, which means the id cannot tell their answers apart.
        // The second is answered with type error, the first with result or not at all, so a mix-up
        // shows in the type.
        turns.onSecondWrite = [&turns, iq] {
            auto answer = std::make_shared<IQ>();
            answer->type = "error";
            answer->id = iq->id;
            answer->from = iq->to;
            answer->error = ErrorStanza();
            QTimer::singleShot(5ms, [&turns, answer] { Router::instance().route(answer, turns); });
        };

        auto first = markWhenDone(IQ::send(iq, turns, {}, {}, 1), turns.firstFinished);
        auto second = IQ::send(iq, turns, {}, {}, 1);
        // The second waits without writing or registering anything.
        EXPECT_EQ(turns.sent.size(), 1u);
        EXPECT_EQ(Router::instance().handlerNames().size(), 1u);

        if (firstAnswered) {
            auto answer = std::make_shared<IQ>();
            answer->type = "result";
            answer->id = iq->id;
            answer->from = iq->to;
            QTimer::singleShot(5ms, [&turns, answer] { Router::instance().route(answer, turns); });
            EXPECT_EQ(runTask(std::move(first), 5s).type, "result");
        } else {
            EXPECT_THROW(runTask(std::move(first), 5s), StanzaException);
        }

        // The second goes out only now, and takes the answer meant for it.
        EXPECT_EQ(runTask(std::move(second), 5s).type, "error");
        // One entry for each write: the first send was still open at its own write and had ended
        // by the time of the second.
        EXPECT_EQ(turns.firstFinishedAtWrite, (std::vector<bool>{false, true}));
        EXPECT_TRUE(Router::instance().handlerNames().empty());
    }
}

// A result is not a request, so no handler waits for an answer to it. It is still written once,
// and the task can then end only through the time-out.
TEST_F(IQSend, AResultIqIsSentWithoutAHandlerAndEndsInTheTimeout) {
    auto iq = request("result");
    EXPECT_THROW(runTask(IQ::send(iq, transport, {}, {}, 1), 5s), StanzaException);
    EXPECT_EQ(transport.sent.size(), 1u);
}

} // namespace
