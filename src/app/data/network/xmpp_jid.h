#pragma once

#include <QString>

namespace ostrel {

// The bare form of an address; for text that does not parse as a JID, the
// text before its first "/". Empty text stays empty.
QString bare(const QString &text);

// What the user typed, as a bare JID: trimmed, reduced to its bare form, and
// placed on the account's own domain when it names no domain.
QString normalizeJid(const QString &input, const QString &ownBareJid);

// The part after the last "@" (the whole text without one).
QString domainOfJid(const QString &bareJid);

} // namespace ostrel
