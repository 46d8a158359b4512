#pragma once

#include <QString>

#include <optional>

namespace ostrel {

// Whether an answer's sender may answer a request sent to `requestTo`: the
// addressee itself; for a request to the own account (or to no one) only the
// server: no sender, the account's domain, bare JID or one of its full JIDs.
// Anything else could be a peer forging an answer (a planted key, say).
bool isAnswerFromAddressee(const std::optional<QString> &requestTo, const std::optional<QString> &answerFrom,
                           const QString &ownBareJid);

} // namespace ostrel
