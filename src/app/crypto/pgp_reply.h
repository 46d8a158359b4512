#pragma once

#include <QString>

namespace ostrel {

using PgpReplyRelease = void (*)(char *);

// Turns one reply of the OpenPGP library into its result: releases the reply
// with `release` first (always, also when it is malformed), then answers
// "data" ("" when absent) when "ok" is true, else throws PgpException with
// "error" ("OpenPGP: unknown error" when there is none). A null reply fails
// with "OpenPGP: null reply". Malformed UTF-8 is replaced, not refused.
QString decodePgpReply(char *reply, PgpReplyRelease release);

} // namespace ostrel
