#pragma once

#include <QString>

#include <optional>

namespace ostrel {

// Address helpers applied before addresses reach the chat store. None of them
// validates, trims (except displayLabel's label) or changes case (except
// dbNameForJid).

// The text before the first "/", or the text unchanged when it has none.
QString bareJid(const QString &jid);

// The part of bareJid(jid) before the first "@", or the bare text without one.
QString localpart(const QString &jid);

// The label to show for a conversation: the trimmed label when it is a plain
// name, the localpart when the label is itself an address, and the localpart
// of `jid` when the label is absent or blank.
QString displayLabel(const std::optional<QString> &label, const QString &jid);

// "ostrel_v2_" + the JID with every character outside [A-Za-z0-9_.-] replaced
// by "_", then lower-cased. Used as the per-account store name.
QString dbNameForJid(const QString &jid);

} // namespace ostrel
