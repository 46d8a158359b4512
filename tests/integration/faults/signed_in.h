/*
 * Coroutine helpers that let a test wait for an account to become usable without blocking the
 * event loop. untilSignedIn first polls the session and key state, then fetches the account's own
 * bundles until both have been found, sleeping through pauseFor between attempts.
 */
#pragma once

#include "account_stack.h"
#include "crypto/openpgp_service.h"
#include "data/network/xmpp_service.h"
#include "vexal/async/completion.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QTimer>

#include <chrono>
#include <stdexcept>

namespace ostrel::testing {

inline QCoro::Task<> pauseFor(std::chrono::milliseconds duration) {
    vexal::Completion<bool> done;
    // The lambda completes its own copy of done, so this relies on copies sharing one state. The
    // timer fires only while this thread's event loop runs.
    QTimer::singleShot(duration, [done]() mutable { done.complete(true); });
    co_await done;
}

// Waits until the account's session is up and its own key is published, so
// that a peer fetching it finds it. Throws after `limit`.
inline QCoro::Task<> untilSignedIn(AccountStack &account, std::chrono::milliseconds limit = std::chrono::seconds(90)) {
    QElapsedTimer clock;
    clock.start();
    auto &service = account.service();
    // One clock covers both phases. It is read only after an unsuccessful attempt, so a success
    // past the limit still counts and a running fetch is not interrupted.
    const auto check = [&] {
        if (clock.elapsed() > limit.count())
            throw std::runtime_error("the account did not sign in in time");
    };
    while (!service.isSessionReady() || !account.pgp().isReady()) {
        check();
        auto pausing = pauseFor(std::chrono::milliseconds(20));
        co_await std::move(pausing);
    }
    for (bool secret : {false, true}) {
        while (true) {
            auto fetching = secret ? service.fetchOwnSecretBundle() : service.fetchOwnPublicBundle();
            const auto bundle = co_await std::move(fetching);
            if (bundle.has_value())
                break;
            check();
            auto pausing = pauseFor(std::chrono::milliseconds(200));
            co_await std::move(pausing);
        }
    }
}

} // namespace ostrel::testing
