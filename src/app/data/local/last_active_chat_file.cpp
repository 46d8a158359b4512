/*
 * Saves one optional JID as a small JSON object and reads it back under the same key. Both methods
 * open the file anew on each call, and read() turns every failure into an empty result.
 */
#include "data/local/last_active_chat_file.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSaveFile>

namespace ostrel {
namespace {

const QString kKey = QStringLiteral("lastActiveChat");

} // namespace

bool LastActiveChatFile::write(const std::optional<QString> &jid) const {
    QJsonObject object;
    // Null is not a string, so read() gives it back as no value.
    object.insert(kKey, jid ? QJsonValue(*jid) : QJsonValue(QJsonValue::Null));
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray content = QJsonDocument(object).toJson(QJsonDocument::Compact);
    // A short write is cancelled, so the partial content never replaces the old file.
    if (file.write(content) != content.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

std::optional<QString> LastActiveChatFile::read() const {
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue value = document.object().value(kKey);
    if (!value.isString() || value.toString().isEmpty())
        return std::nullopt;
    return value.toString();
}

} // namespace ostrel
