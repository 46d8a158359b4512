/*
 * Builds a recovery code by picking each character from the alphabet with its own random index.
 */
#include "crypto/recovery_code.h"

#include <QRandomGenerator>

namespace ostrel {

QString generateRecoveryCode() {
    // Leaves out the literal's terminating NUL, so bounded() yields 0 to 31 and never picks it.
    constexpr int alphabetSize = static_cast<int>(sizeof(kRecoveryCodeAlphabet) - 1);
    static_assert(alphabetSize == 32);
    // QRandomGenerator::system() is the operating system's secure source.
    auto *random = QRandomGenerator::system();
    QString code;
    code.reserve(kRecoveryCodeLength);
    for (int index = 0; index < kRecoveryCodeLength; ++index)
        code.append(QLatin1Char(kRecoveryCodeAlphabet[random->bounded(alphabetSize)]));
    return code;
}

} // namespace ostrel
