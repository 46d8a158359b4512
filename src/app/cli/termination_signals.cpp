/*
 * Carries a signal from the handler to the event loop through a pipe. forwardSignal writes the
 * signal number as one byte, a socket notifier wakes the loop, and _drain passes each byte to the
 * callback as ordinary code. The handler finds the pipe through the file-wide writeEnd, which a
 * second instance would overwrite.
 */
#include "cli/termination_signals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace ostrel::cli {

namespace {

// Written by the handler, which may only do async-signal-safe work.
volatile std::sig_atomic_t writeEnd = -1;

extern "C" void forwardSignal(int signal) {
    // The handler may interrupt code between a failed call and its errno check, so the value is
    // put back.
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    if (writeEnd >= 0) {
        const ssize_t written = ::write(writeEnd, &number, 1);
        static_cast<void>(written); // a full pipe already holds a pending signal
    }
    errno = saved;
}

} // namespace

TerminationSignals::TerminationSignals(std::function<void(int)> onSignal, QObject *parent)
    : QObject(parent), onSignal_(std::move(onSignal)) {
    // Non-blocking matters at both ends: a full pipe cannot stall the handler, and _drain's loop
    // ends once the pipe is empty.
    if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error("cannot create the signal pipe");
    writeEnd = pipe_[1];
    notifier_ = std::make_unique<QSocketNotifier>(pipe_[0], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { _drain(); });

    struct sigaction action {};
    action.sa_handler = forwardSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, &previousInterrupt_);
    ::sigaction(SIGTERM, &action, &previousTerminate_);
}

// The old handlers return first, so a new signal no longer reaches forwardSignal when the pipe
// closes.
TerminationSignals::~TerminationSignals() {
    ::sigaction(SIGINT, &previousInterrupt_, nullptr);
    ::sigaction(SIGTERM, &previousTerminate_, nullptr);
    writeEnd = -1;
    notifier_.reset();
    ::close(pipe_[0]);
    ::close(pipe_[1]);
}

void TerminationSignals::_drain() {
    unsigned char number = 0;
    while (::read(pipe_[0], &number, 1) == 1) {
        if (onSignal_)
            onSignal_(number);
    }
}

} // namespace ostrel::cli
