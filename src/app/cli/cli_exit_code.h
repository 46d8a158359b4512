#pragma once

namespace ostrel::cli {

// Exit status of ostrel-cli; scripts tell the failures apart by it.
enum class ExitCode : int {
    ok = 0,
    // Anything not listed below: the store cannot be opened, the native
    // transport is missing, an unexpected error.
    failure = 1,
    // Unusable command line: unknown command or option, missing argument,
    // an address that is not a JID, an unreadable password file.
    badArguments = 2,
    // The server refused the account's password.
    authenticationFailed = 3,
    // The first connection never came up.
    unreachable = 4,
    // send: the message was marked failed (for example no key of the peer).
    deliveryFailed = 5,
    // send: neither the server nor the peer confirmed the message in time.
    deliveryTimedOut = 6,
    // Interrupted by SIGINT or SIGTERM before the command finished (not for listen).
    interrupted = 130,
};

inline int toInt(ExitCode code) { return static_cast<int>(code); }

} // namespace ostrel::cli
