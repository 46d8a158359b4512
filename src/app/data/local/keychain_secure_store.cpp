#include "data/local/keychain_secure_store.h"

#include "vexal/async/completion.h"

#include <QObject>
#include <QTimer>
#include <qt6keychain/keychain.h>

#include <memory>
#include <utility>

namespace ostrel {

namespace {

// What a finished keychain job reported, copied out before the job deletes itself.
struct JobOutcome {
    QKeychain::Error error = QKeychain::NoError;
    QString errorText;
    QString textData;
};

// Starts the job and waits for it or for the time limit, whichever comes
// first. The job is never deleted here: the keychain backend may still call
// into it, so it stays alive until it finishes and deletes itself. The only
// state it shares with the waiting coroutine is the completion, which
// ignores a result that comes after the time-out.
QCoro::Task<JobOutcome> runJob(QKeychain::Job *job, std::chrono::milliseconds timeLimit, QString operation) {
    job->setAutoDelete(true);
    job->setInsecureFallback(false);

    vexal::Completion<JobOutcome> outcome;
    QObject::connect(job, &QKeychain::Job::finished, job, [outcome](QKeychain::Job *finished) mutable {
        const auto *readJob = qobject_cast<const QKeychain::ReadPasswordJob *>(finished);
        JobOutcome result{finished->error(), finished->errorString(), readJob ? readJob->textData() : QString()};
        // Resumes the waiter from the event loop, not from inside the
        // backend's callback and the job's signal.
        QTimer::singleShot(0, [outcome, result = std::move(result)]() mutable { outcome.complete(std::move(result)); });
    });

    // Owned by this frame; stops when the frame goes away.
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [outcome, timeLimit, operation]() mutable {
        const auto error = std::make_exception_ptr(SecureStoreError(
            QStringLiteral("keychain %1 did not finish within %2 ms").arg(operation).arg(timeLimit.count()).toStdString()));
        QTimer::singleShot(0, [outcome, error]() mutable { outcome.fail(error); });
    });
    deadline.start(timeLimit);
    job->start();
    co_return co_await outcome;
}

// Bounds each question to the session bus when a failure is classified.
constexpr std::chrono::milliseconds busProbeLimit{1000};

QString reasonOf(SecretServiceReach reach) {
    switch (reach) {
    case SecretServiceReach::noBus:
        return QStringLiteral(" (no session bus)");
    case SecretServiceReach::notOnBus:
        return QStringLiteral(" (no Secret Service on the session bus)");
    case SecretServiceReach::reachable:
        break;
    }
    return {};
}

// What the session bus says, asked only when the job's error leaves it open.
QCoro::Task<SecretServiceReach> reachFor(QKeychain::Error error) {
    if (!KeychainSecureStore::needsBusProbe(error))
        co_return SecretServiceReach::reachable;
    auto probing = probeSecretService(busProbeLimit);
    co_return co_await std::move(probing);
}

// Raises SecureStoreUnavailable when there is no keychain at all,
// SecureStoreError otherwise.
[[noreturn]] void throwFailure(const QString &operation, const JobOutcome &outcome, SecretServiceReach reach) {
    const QString detail = outcome.errorText.isEmpty() ? QStringLiteral("error %1").arg(int(outcome.error))
                                                       : outcome.errorText;
    const QString text = QStringLiteral("keychain %1 failed: %2").arg(operation, detail);
    if (KeychainSecureStore::meansNoKeychain(outcome.error, reach))
        throw SecureStoreUnavailable((text + reasonOf(reach)).toStdString());
    throw SecureStoreError(text.toStdString());
}

} // namespace

KeychainSecureStore::KeychainSecureStore(QString service, std::chrono::milliseconds timeLimit)
    : service_(std::move(service)), timeLimit_(timeLimit) {}

bool KeychainSecureStore::needsBusProbe(QKeychain::Error error) {
    switch (error) {
    case QKeychain::NoError:
    case QKeychain::EntryNotFound:
    case QKeychain::NoBackendAvailable:
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
        return false;
    default:
        return true;
    }
}

bool KeychainSecureStore::meansNoKeychain(QKeychain::Error error, SecretServiceReach reach) {
    if (error == QKeychain::NoBackendAvailable)
        return true;
    // A locked or refusing keychain is there, whatever the bus says.
    if (!needsBusProbe(error))
        return false;
    return reach != SecretServiceReach::reachable;
}

// Each job deletes itself once it has finished (see runJob).

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key) {
    auto *job = new QKeychain::ReadPasswordJob(service_);
    job->setKey(key);
    auto awaited = runJob(job, timeLimit_, QStringLiteral("read"));
    const JobOutcome outcome = co_await std::move(awaited);
    if (outcome.error == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (outcome.error != QKeychain::NoError) {
        auto probing = reachFor(outcome.error);
        throwFailure(QStringLiteral("read"), outcome, co_await std::move(probing));
    }
    co_return outcome.textData;
}

QCoro::Task<> KeychainSecureStore::write(QString key, QString value) {
    auto *job = new QKeychain::WritePasswordJob(service_);
    job->setKey(key);
    job->setTextData(value);
    auto awaited = runJob(job, timeLimit_, QStringLiteral("write"));
    const JobOutcome outcome = co_await std::move(awaited);
    if (outcome.error != QKeychain::NoError) {
        auto probing = reachFor(outcome.error);
        throwFailure(QStringLiteral("write"), outcome, co_await std::move(probing));
    }
}

QCoro::Task<> KeychainSecureStore::remove(QString key) {
    auto *job = new QKeychain::DeletePasswordJob(service_);
    job->setKey(key);
    auto awaited = runJob(job, timeLimit_, QStringLiteral("delete"));
    const JobOutcome outcome = co_await std::move(awaited);
    // Deleting what is not there leaves the wanted state.
    if (outcome.error != QKeychain::NoError && outcome.error != QKeychain::EntryNotFound) {
        auto probing = reachFor(outcome.error);
        throwFailure(QStringLiteral("delete"), outcome, co_await std::move(probing));
    }
}

} // namespace ostrel
