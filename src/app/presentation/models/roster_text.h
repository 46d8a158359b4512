#pragma once

#include "domain/chat_session.h"
#include "domain/chat_state.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace ostrel {

// The texts the conversation list shows for the chat state: names, the
// subtitle of a tile, times, and the filter behind the search field.

// "Saved messages" for the own address, the session's display label for a
// known conversation, else the local part; "" for none.
QString displayNameFor(const ChatState &state, const std::optional<QString> &jid);
// The first character upper-cased, "?" for an empty text.
QString initialOf(const QString &text);
// The local part of the own address when known, else "Ostrel".
QString ownName(const ChatState &state);
// The local time of day as HH:mm (24-hour clock).
QString rosterTime(qint64 millisecondsSinceEpoch);
// The tile's title: "Saved messages" for oneself, else the display label.
QString rosterTitle(const ChatSession &session, bool isSelf);
// The tile's second line: the last message (with "You: "), "typing", the
// peer's status or "offline", in that order of preference.
QString rosterSubtitle(const ChatSession &session, bool isSelf);
// The sessions whose display label or address contains the trimmed query,
// case-insensitively, in their order; all of them for an empty query.
QList<ChatSession> filterSessions(const QList<ChatSession> &sessions, const QString &query);

} // namespace ostrel
