/*
 * Keeps one set of credentials as JSON text under a single key of the secure store. lookup() reads
 * and decodes the entry and turns a store error into an outcome, which load() narrows to the
 * credentials alone. save() and clear() instead let store errors reach the caller.
 */
#include "data/network/credential_store.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QTextStream>

namespace ostrel {

namespace {

void writeConsoleLine(const QString &line) {
    QTextStream(stdout) << line << Qt::endl;
}

const QString jidMember = QStringLiteral("jid");
const QString passwordMember = QStringLiteral("password");
const QString hostMember = QStringLiteral("host");

} // namespace

// An empty sink is replaced by console output, so the other methods call log_ without checking it.
CredentialStore::CredentialStore(SecureStore &store, LineSink log)
    : store_(store), log_(log ? std::move(log) : LineSink(writeConsoleLine)) {}

// A missing entry, an unusable one and a failing store all give none here; a caller that must tell
// a failed store from an absent entry uses lookup().
QCoro::Task<std::optional<StoredCredentials>> CredentialStore::load() {
    auto looking = lookup();
    CredentialLookup found = co_await std::move(looking);
    co_return std::move(found.credentials);
}

QCoro::Task<CredentialLookup> CredentialStore::lookup() {
    using Outcome = CredentialLookup::Outcome;
    std::optional<QString> stored;
    std::optional<CredentialLookup> failure;
    // The handlers run from the most specific type to the least: SecureStoreUnavailable is also a
    // std::exception, so placed after that handler it would be reported as storeFailed.
    try {
        auto awaited = store_.read(storageKey);
        stored = co_await std::move(awaited);
    } catch (const SecureStoreUnavailable &error) {
        failure = CredentialLookup{Outcome::storeUnavailable, std::nullopt, QString::fromUtf8(error.what())};
    } catch (const std::exception &error) {
        failure = CredentialLookup{Outcome::storeFailed, std::nullopt, QString::fromUtf8(error.what())};
    } catch (...) {
        failure = CredentialLookup{Outcome::storeFailed, std::nullopt, QStringLiteral("unknown error")};
    }
    if (failure) {
        log_(QStringLiteral("[CredentialStore] load FAILED: ") + failure->error);
        co_return *failure;
    }
    if (!stored || stored->isEmpty()) {
        log_(QStringLiteral("[CredentialStore] load: no item"));
        co_return CredentialLookup{Outcome::nothingStored};
    }
    log_(QStringLiteral("[CredentialStore] load: found item"));
    std::optional<StoredCredentials> credentials = decode(*stored);
    // An entry that cannot be decoded counts as nothing stored, although the log already says an
    // item was found.
    if (!credentials)
        co_return CredentialLookup{Outcome::nothingStored};
    co_return CredentialLookup{Outcome::found, std::move(credentials)};
}

QCoro::Task<> CredentialStore::save(StoredCredentials credentials) {
    try {
        auto awaited = store_.write(storageKey, encode(credentials));
        co_await std::move(awaited);
    } catch (const std::exception &error) {
        log_(QStringLiteral("[CredentialStore] save FAILED: ") + QString::fromUtf8(error.what()));
        // Logging does not consume the failure: the caller gets the same exception, and the
        // success line below is skipped.
        throw;
    }
    log_(QStringLiteral("[CredentialStore] save OK"));
}

QCoro::Task<> CredentialStore::clear() {
    auto awaited = store_.remove(storageKey);
    co_await std::move(awaited);
}

QString CredentialStore::encode(const StoredCredentials &credentials) {
    const QJsonObject object{
        {jidMember, credentials.jid},
        {passwordMember, credentials.password},
        {hostMember, credentials.host},
    };
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

std::optional<StoredCredentials> CredentialStore::decode(const QString &text) {
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    // Malformed text parses to a null document, so this one test rejects both broken JSON and
    // valid JSON such as an array.
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue jid = object.value(jidMember);
    const QJsonValue password = object.value(passwordMember);
    const QJsonValue host = object.value(hostMember);
    // An absent member is undefined rather than a string, so an object with only jid and password
    // is rejected. Empty strings pass.
    if (!jid.isString() || !password.isString() || !host.isString())
        return std::nullopt;
    return StoredCredentials{jid.toString(), password.toString(), host.toString()};
}

} // namespace ostrel
