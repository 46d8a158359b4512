// A client in a process of its own, for the fault-injection tests that kill
// or stop it: opens one account on a data folder through AccountStack, signs
// in and takes commands on standard input, one a line:
//   send COUNT PREFIX GAP_MS   sends COUNT messages to the peer, GAP_MS apart
//   status                     reports the store's counts
//   quit                       hangs up and exits
// Answers are the lines starting with "@fault " on standard output (the
// library logs there too). The password comes from OSTREL_FAULT_PASSWORD.

#include "account_stack.h"
#include "data/local/chat_database.h"
#include "data/local/in_memory_secure_store.h"
#include "data/local/message_window_change.h"
#include "signed_in.h"
#include "vexal/native/test_run.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QTimer>

#include <unistd.h>

#include <cstdio>
#include <deque>
#include <memory>
#include <optional>

namespace {

using namespace ostrel;
using namespace std::chrono_literals;

// Flushes each time because standard output to a pipe is buffered in blocks, and the test would
// otherwise wait for an answer still held here. The text must contain no newline, as the reader
// takes one line per answer.
void answer(const QString &line) {
    std::fprintf(stdout, "@fault %s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// Runs the account as one coroutine, run(), fed by a queue. _read() fills commands_ from standard
// input whenever the event loop reports data, even during sign-in, and completes commandArrived_
// to wake run(). The handler captures this, so the object must stay where it was built.
class Driver {
public:
    Driver(AccountStackSetup setup, QString peer) : setup_(std::move(setup)), peer_(std::move(peer)) {
        QObject::connect(&input_, &QSocketNotifier::activated, [this] { _read(); });
    }

    // Gives the process's exit code: 0 after a quit, 1 after a std::exception. An exception from a
    // command ends the loop and skips the stop() below.
    QCoro::Task<int> run() {
        try {
            auto opening = AccountStack::open(setup_);
            account_ = co_await std::move(opening);
            account_->start();
            auto signingIn = testing::untilSignedIn(*account_);
            co_await std::move(signingIn);
            answer(QStringLiteral("ready"));
            while (true) {
                // Checked again after each wake-up, since the input may have brought only part of
                // a line, or several commands at once.
                while (commands_.empty()) {
                    // A completion serves one wait, so each wait gets a fresh one. No command can
                    // slip in between the check and the wait, because _read() runs only from the
                    // event loop.
                    commandArrived_ = vexal::Completion<bool>();
                    auto arrival = commandArrived_;
                    co_await arrival;
                }
                // An empty line gives no words; value(0) then yields an empty string, and the line
                // is answered as an unknown command.
                const QStringList words = commands_.front().split(u' ', Qt::SkipEmptyParts);
                commands_.pop_front();
                if (words.value(0) == QStringLiteral("quit"))
                    break;
                if (words.value(0) == QStringLiteral("status")) {
                    auto counting = _status();
                    co_await std::move(counting);
                } else if (words.value(0) == QStringLiteral("send") && words.size() == 4) {
                    auto sending = _send(words[1].toInt(), words[2], std::chrono::milliseconds(words[3].toInt()));
                    co_await std::move(sending);
                } else {
                    answer(QStringLiteral("error unknown command"));
                }
            }
            auto stopping = account_->stop();
            co_await std::move(stopping);
            answer(QStringLiteral("bye"));
            co_return 0;
        } catch (const std::exception &error) {
            // DriverProcess only logs this line; its waits end because the process exits.
            answer(QStringLiteral("error ") + QString::fromUtf8(error.what()));
            co_return 1;
        }
    }

private:
    void _read() {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            // At end of input the descriptor stays readable and the notifier would fire without
            // end. The queued quit lets the driver finish its earlier commands and exit when the
            // test closes the pipe or dies.
            input_.setEnabled(false);
            commands_.push_back(QStringLiteral("quit"));
        } else {
            pendingInput_.append(buffer, n);
            qsizetype end;
            while ((end = pendingInput_.indexOf('\n')) >= 0) {
                commands_.push_back(QString::fromUtf8(pendingInput_.left(end)).trimmed());
                pendingInput_.remove(0, end + 1);
            }
        }
        commandArrived_.complete(true);
    }

    QCoro::Task<> _send(int count, QString prefix, std::chrono::milliseconds gap) {
        for (int i = 0; i < count; ++i) {
            // A random tail makes every body unique across runs of the driver.
            const QString body = prefix + u'-' + QString::number(i) + u'-'
                                 + QString::number(QRandomGenerator::global()->generate(), 16);
            auto sending = account_->service().sendMessage(peer_, body);
            const ChatMessage message = co_await std::move(sending);
            // Reported once sendMessage() has finished, so a kill just before this can leave a
            // stored message unreported. compareDirection() accepts that, as it only looks for
            // reported bodies in the store. The body has no spaces, because prefix was a single
            // word of the command, and the reader's three-word check relies on it.
            answer(QStringLiteral("sent ") + message.localId + u' ' + body);
            auto pausing = testing::pauseFor(gap);
            co_await std::move(pausing);
        }
    }

    QCoro::Task<> _status() {
        // Every message of the conversation (getMessages answers one page only).
        QList<ChatMessage> messages;
        vexal::Completion<bool> delivered;
        auto watch = account_->database().watchMessages(peer_, 1000000, [&](const MessageWindowChange &change) {
            change.applyTo(messages);
            // Resumed from the event loop, not from inside the delivery.
            QTimer::singleShot(0, [delivered]() mutable { delivered.complete(true); });
        });
        co_await delivered;
        // Ends the deliveries before messages, which the callback holds by reference, goes away
        // with this coroutine.
        watch.cancel();
        int outgoing = 0, pending = 0, incoming = 0;
        for (const auto &message : messages) {
            if (message.isOutgoing) {
                ++outgoing;
                pending += message.deliveryStatus == ChatMessage::kPending;
            } else {
                ++incoming;
            }
        }
        // The key names must match those DriverProcess::_read() looks for; a line reads "status
        // outgoing=30 pending=2 incoming=15 session=1".
        answer(QStringLiteral("status outgoing=%1 pending=%2 incoming=%3 session=%4")
                   .arg(outgoing)
                   .arg(pending)
                   .arg(incoming)
                   .arg(account_->service().isSessionReady() ? 1 : 0));
    }

    AccountStackSetup setup_;
    QString peer_;
    // Null until open() has finished. _send() and _status() use it unchecked because run() takes
    // commands only after sign-in.
    std::unique_ptr<AccountStack> account_;
    QSocketNotifier input_{STDIN_FILENO, QSocketNotifier::Read};
    QByteArray pendingInput_;
    std::deque<QString> commands_;
    vexal::Completion<bool> commandArrived_;
};

// Turns the result of run() into the exit code of the event loop. driver is held by reference and
// must outlive the coroutine.
QCoro::Task<> runAndQuit(Driver &driver) {
    auto running = driver.run();
    const int code = co_await std::move(running);
    QCoreApplication::exit(code);
}

} // namespace

int main(int argc, char **argv) {
    vexal::TestRun::mark();
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption dataOption(QStringLiteral("data"), QStringLiteral("data folder"), QStringLiteral("dir"));
    const QCommandLineOption jidOption(QStringLiteral("jid"), QStringLiteral("account"), QStringLiteral("jid"));
    const QCommandLineOption serverOption(QStringLiteral("server"), QStringLiteral("host:port"), QStringLiteral("address"));
    const QCommandLineOption peerOption(QStringLiteral("peer"), QStringLiteral("peer account"), QStringLiteral("jid"));
    parser.addOptions({dataOption, jidOption, serverOption, peerOption});
    parser.process(app);
    const QString password = qEnvironmentVariable("OSTREL_FAULT_PASSWORD");
    if (password.isEmpty() || !parser.isSet(dataOption) || !parser.isSet(jidOption) || !parser.isSet(serverOption)
        || !parser.isSet(peerOption)) {
        std::fprintf(stderr, "usage: fault_driver --data DIR --jid JID --server HOST:PORT --peer JID "
                             "(password in OSTREL_FAULT_PASSWORD)\n");
        // Differs from the 0 and 1 that run() returns.
        return 2;
    }
    Driver driver(AccountStackSetup{.dataDir = parser.value(dataOption),
                                    .credentials = {.jid = parser.value(jidOption),
                                                    .password = password,
                                                    .host = parser.value(serverOption)},
                                    .secureStore = std::make_shared<InMemorySecureStore>(),
                                    .serviceOptions = {.uploadService = QStringLiteral("upload.localhost")}},
                  parser.value(peerOption));
    // Started from the event loop, so that an early exit() is not lost.
    std::optional<QCoro::Task<>> running;
    // running keeps the task while the event loop runs; exec() returns once runAndQuit() calls
    // exit().
    QTimer::singleShot(0, [&] { running.emplace(runAndQuit(driver)); });
    return app.exec();
}
