/*
 * Draws 500 recovery codes and checks their length, their characters and that none repeats.
 */
#include "crypto/recovery_code.h"

#include <QSet>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(RecoveryCodeGeneration, TwelveCharactersFromTheUnambiguousAlphabet) {
    QSet<QString> seen;
    QSet<QChar> used;
    for (int round = 0; round < 500; ++round) {
        const auto code = generateRecoveryCode();
        ASSERT_EQ(code.size(), 12) << code.toStdString();
        for (const auto c : code) {
            EXPECT_TRUE(QString::fromLatin1(kRecoveryCodeAlphabet).contains(c)) << code.toStdString();
            // Guards the alphabet itself: if kRecoveryCodeAlphabet gained one of these
            // look-alikes, the check above would still pass.
            EXPECT_FALSE(QStringLiteral("IO01").contains(c)) << code.toStdString();
            used.insert(c);
        }
        seen.insert(code);
    }
    EXPECT_EQ(seen.size(), 500);
    // 6000 draws from 32 characters: every one of them shows up.
    EXPECT_EQ(used.size(), 32);
}

} // namespace
} // namespace ostrel
