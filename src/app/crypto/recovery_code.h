#pragma once

#include <QString>

namespace ostrel {

// The characters of a recovery code: no I, O, 0 or 1, which read alike.
inline constexpr char kRecoveryCodeAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
inline constexpr int kRecoveryCodeLength = 12;

// A fresh recovery code: 12 characters drawn uniformly and independently from
// the alphabet with the system's cryptographically secure generator.
QString generateRecoveryCode();

} // namespace ostrel
