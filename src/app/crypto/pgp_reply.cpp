/*
 * Copies a C reply into Qt memory, gives the original back and maps the JSON object inside to a
 * returned string or a PgpException.
 */
#include "crypto/pgp_reply.h"

#include "crypto/pgp_exception.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstring>

namespace ostrel {

QString decodePgpReply(char *reply, PgpReplyRelease release) {
    if (reply == nullptr)
        throw PgpException(QStringLiteral("OpenPGP: null reply"));
    QByteArray bytes(reply, static_cast<qsizetype>(std::strlen(reply)));
    // Released before parsing, so the throws below cannot leak the reply; from here on only the
    // copy is used.
    release(reply);
    // Qt's JSON parser wants valid UTF-8; round-trip through QString replaces bad sequences.
    const auto text = QString::fromUtf8(bytes);
    bytes.fill('\0');
    QJsonParseError error{};
    const auto document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw PgpException(QStringLiteral("OpenPGP: malformed reply"));
    const auto object = document.object();
    // An "ok" that is absent or not a boolean counts as false and takes the error path.
    if (object.value(QStringLiteral("ok")).toBool(false))
        return object.value(QStringLiteral("data")).toString();
    const auto failure = object.value(QStringLiteral("error")).toString();
    throw PgpException(failure.isEmpty() ? QStringLiteral("OpenPGP: unknown error") : failure);
}

} // namespace ostrel
