#pragma once

#include <QCoro/QCoroTask>

#include <chrono>

namespace ostrel {

// What the session bus says about the Secret Service, the keychain of a
// Linux desktop.
enum class SecretServiceReach {
    // Something owns its name or the bus can start it; also when the bus did
    // not answer in time, since then nothing can be said to be missing.
    reachable,
    // The bus answers, but nothing owns the name and nothing can be started for it.
    notOnBus,
    // There is no session bus to ask.
    noBus,
};

// Asks the session bus; each of its (at most two) questions is bounded by
// `timeLimit`. Never throws.
QCoro::Task<SecretServiceReach> probeSecretService(std::chrono::milliseconds timeLimit);

} // namespace ostrel
