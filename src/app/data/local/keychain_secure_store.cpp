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

SecureStoreError failureOf(const QString &operation, const JobOutcome &outcome) {
    const QString detail = outcome.errorText.isEmpty() ? QStringLiteral("error %1").arg(int(outcome.error))
                                                       : outcome.errorText;
    return SecureStoreError(QStringLiteral("keychain %1 failed: %2").arg(operation, detail).toStdString());
}

} // namespace

KeychainSecureStore::KeychainSecureStore(QString service, std::chrono::milliseconds timeLimit)
    : service_(std::move(service)), timeLimit_(timeLimit) {}

// Each job deletes itself once it has finished (see runJob).

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key) {
    auto *job = new QKeychain::ReadPasswordJob(service_);
    job->setKey(key);
    auto awaited = runJob(job, timeLimit_, QStringLiteral("read"));
    const JobOutcome outcome = co_await std::move(awaited);
    if (outcome.error == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (outcome.error != QKeychain::NoError)
        throw failureOf(QStringLiteral("read"), outcome);
    co_return outcome.textData;
}

QCoro::Task<> KeychainSecureStore::write(QString key, QString value) {
    auto *job = new QKeychain::WritePasswordJob(service_);
    job->setKey(key);
    job->setTextData(value);
    auto awaited = runJob(job, timeLimit_, QStringLiteral("write"));
    const JobOutcome outcome = co_await std::move(awaited);
    if (outcome.error != QKeychain::NoError)
        throw failureOf(QStringLiteral("write"), outcome);
}

QCoro::Task<> KeychainSecureStore::remove(QString key) {
    auto *job = new QKeychain::DeletePasswordJob(service_);
    job->setKey(key);
    auto awaited = runJob(job, timeLimit_, QStringLiteral("delete"));
    const JobOutcome outcome = co_await std::move(awaited);
    // Deleting what is not there leaves the wanted state.
    if (outcome.error != QKeychain::NoError && outcome.error != QKeychain::EntryNotFound)
        throw failureOf(QStringLiteral("delete"), outcome);
}

} // namespace ostrel
