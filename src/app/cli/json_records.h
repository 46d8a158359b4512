#pragma once

#include <QJsonObject>
#include <QString>

namespace ostrel {
struct ChatMessage;
struct ChatSession;
struct ChatState;
struct StoredPresence;
struct XmppEvent;
} // namespace ostrel

namespace ostrel::cli {

// The JSON forms ostrel-cli prints, one object per line. Members that are
// absent in the record are left out; names follow the record fields.

// {"kind":"event","stream":stream,"type":"message",...}. The recovery code
// of a keyBackupRequired event is left out: it is a secret, shown once on
// the terminal instead.
QJsonObject eventToJson(const XmppEvent &event, const QString &stream);
// {"kind":"state",...}: the whole controller state.
QJsonObject stateToJson(const ChatState &state);
QJsonObject sessionToJson(const ChatSession &session);
QJsonObject messageToJson(const ChatMessage &message);
QJsonObject presenceToJson(const StoredPresence &presence);

// The object as one line of compact JSON, without the line break.
QByteArray toJsonLine(const QJsonObject &object);

} // namespace ostrel::cli
