/*
 * Loads and saves the user's own presence as compact JSON text under one key of the secure store.
 * load reads the text and hands it to decode; save passes the result of encode to the store. Both
 * catch whatever the store throws and log it, so a caller of load gets an empty presence instead
 * of an exception, and a caller of save learns of a failure only through the log.
 */
#include "data/network/presence_prefs.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QTextStream>

namespace ostrel {

namespace {

void writeConsoleLine(const QString &line) {
    // Qt::endl also flushes, so the line appears at once.
    QTextStream(stdout) << line << Qt::endl;
}

// These names are part of the stored format. As an absent member reads as none, renaming one would
// silently drop that value from entries already saved.
const QString standardIdMember = QStringLiteral("standardId");
const QString xStatusMember = QStringLiteral("xStatus");
const QString birthdayMember = QStringLiteral("birthday");
const QString xstatusIdMember = QStringLiteral("xstatusId");
const QString xstatusDescMember = QStringLiteral("xstatusDesc");

void putIfSet(QJsonObject &object, const QString &member, const std::optional<QString> &value) {
    if (value)
        object.insert(member, *value);
}

// Absent and null members read as none; any other non-string is a type error.
bool readOptionalString(const QJsonObject &object, const QString &member, std::optional<QString> &into) {
    const QJsonValue value = object.value(member);
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isString())
        return false;
    // Assigned only for a real string; for an absent or null member the target keeps the value it
    // had.
    into = value.toString();
    return true;
}

} // namespace

// An empty sink is replaced here, so log_ can be called without a check.
PresenceStore::PresenceStore(SecureStore &store, LineSink log)
    : store_(store), log_(log ? std::move(log) : LineSink(writeConsoleLine)) {}

QCoro::Task<StoredPresence> PresenceStore::load() {
    std::optional<QString> stored;
    try {
        // The call stands inside the try together with the await, so an exception from either is
        // caught.
        auto awaited = store_.read(storageKey);
        stored = co_await std::move(awaited);
    } catch (const std::exception &error) {
        log_(QStringLiteral("[PresenceStore] load FAILED: ") + QString::fromUtf8(error.what()));
        co_return StoredPresence{};
    } catch (...) {
        log_(QStringLiteral("[PresenceStore] load FAILED: unknown error"));
        co_return StoredPresence{};
    }
    if (!stored || stored->isEmpty())
        co_return StoredPresence{};
    co_return decode(*stored).value_or(StoredPresence{});
}

// The presence is taken by value, so the coroutine keeps its own copy while the write is pending.
QCoro::Task<> PresenceStore::save(StoredPresence presence) {
    try {
        auto awaited = store_.write(storageKey, encode(presence));
        co_await std::move(awaited);
        log_(QStringLiteral("[PresenceStore] save OK"));
    } catch (const std::exception &error) {
        log_(QStringLiteral("[PresenceStore] save FAILED: ") + QString::fromUtf8(error.what()));
    } catch (...) {
        log_(QStringLiteral("[PresenceStore] save FAILED: unknown error"));
    }
}

// Birthday is written only when set, because decode reads its absence as false. A presence with
// standardId "away" and birthday set, and nothing else, gives
// {"birthday":true,"standardId":"away"}, as QJsonObject keeps its keys sorted. An empty presence
// gives {}, which decodes to an empty presence again.
QString PresenceStore::encode(const StoredPresence &presence) {
    QJsonObject object;
    putIfSet(object, standardIdMember, presence.standardId);
    putIfSet(object, xStatusMember, presence.xStatus);
    if (presence.birthday)
        object.insert(birthdayMember, true);
    putIfSet(object, xstatusIdMember, presence.xstatusId);
    putIfSet(object, xstatusDescMember, presence.xstatusDesc);
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

std::optional<StoredPresence> PresenceStore::decode(const QString &text) {
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    StoredPresence presence;
    // One member of the wrong type rejects the whole text, so a partly read presence is never
    // returned.
    if (!readOptionalString(object, standardIdMember, presence.standardId) ||
        !readOptionalString(object, xStatusMember, presence.xStatus) ||
        !readOptionalString(object, xstatusIdMember, presence.xstatusId) ||
        !readOptionalString(object, xstatusDescMember, presence.xstatusDesc))
        return std::nullopt;
    // Only the JSON value true counts; anything else, even the text "true", is false.
    presence.birthday = object.value(birthdayMember) == QJsonValue(true);
    return presence;
}

} // namespace ostrel
