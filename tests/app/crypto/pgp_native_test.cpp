/*
 * Exercises PgpNative against real shared libraries: first when it loads one and what a failed
 * load looks like, then a full round trip of keys, messages and escrow. The first test leaves the
 * search to the default, which depends on an environment variable that ScopedEnv sets for one
 * block at a time. The binding tests pass a Search that permits loading outright, so they run the
 * same in any environment. Expected failures go through failureOf, which turns the exception into
 * text to compare.
 */
#include "crypto/pgp_exception.h"
#include "crypto/pgp_library_locator.h"
#include "crypto/pgp_native.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <optional>

namespace ostrel {
namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char *name, std::optional<QByteArray> value) : name_(name) {
        // Asked first so that a variable set to an empty value comes back as empty, while one that
        // was unset is unset again.
        if (qEnvironmentVariableIsSet(name))
            old_ = qgetenv(name);
        value ? qputenv(name, *value) : qunsetenv(name);
    }
    ~ScopedEnv() { old_ ? qputenv(name_, *old_) : qunsetenv(name_); }

private:
    // Kept as a bare pointer, so the string must outlive this object; the tests pass literals.
    const char *name_;
    std::optional<QByteArray> old_;
};

// Only PgpException becomes text; another exception type passes through and fails the test. The
// marker for "nothing thrown" lets a caller assert that some failure happened without fixing its
// wording.
QString failureOf(const std::function<void()> &operation) {
    try {
        operation();
    } catch (const PgpException &error) {
        return error.text();
    }
    return QStringLiteral("<no failure>");
}

TEST(PgpNativeLoading, TestRunLoadsTheLibraryOnlyWhenAskedFor) {
    PgpNative native;
    {
        const ScopedEnv unset("VEXAL_TEST_PGP", std::nullopt);
        EXPECT_FALSE(native.isAvailable());
        EXPECT_EQ(failureOf([&] { native.fingerprint(QStringLiteral("key")); }), "PGP native library not available");
    }
    {
        // The value matters, not just its presence: "true" still leaves the library unloaded.
        const ScopedEnv other("VEXAL_TEST_PGP", QByteArray("true"));
        EXPECT_FALSE(native.isAvailable());
    }
    // Not found yet, so the next check searches again.
    const ScopedEnv allowed("VEXAL_TEST_PGP", QByteArray("1"));
    EXPECT_TRUE(native.isAvailable());
}

TEST(PgpNativeLoading, CandidatesStartWithTheLoaderPathThenExistingFiles) {
    const auto candidates = PgpLibraryLocator::candidates();
    ASSERT_FALSE(candidates.isEmpty());
    EXPECT_EQ(candidates.front(), "libostrel_pgp.so");
    // Starts at 1 because the first entry is a bare name for the loader to resolve, so it need not
    // exist as a file.
    for (qsizetype index = 1; index < candidates.size(); ++index)
        EXPECT_TRUE(QFileInfo(candidates[index]).isFile()) << candidates[index].toStdString();
    // The build tree holds the library for this test binary.
    EXPECT_GE(candidates.size(), 2);
}

TEST(PgpNativeLoading, ALibraryWithoutTheSymbolsFailsTheBinding) {
    // Qt's own library loads without trouble but has no PGP functions, so availability is reported
    // and the failure shows up only at the first operation.
    PgpNative native(PgpNative::Search{[] { return true; }, [] { return QStringList{QStringLiteral("libQt6Core.so.6")}; }});
    ASSERT_TRUE(native.isAvailable());
    EXPECT_TRUE(failureOf([&] { native.fingerprint(QStringLiteral("key")); }).startsWith("OpenPGP: missing symbol"));
}

class PgpNativeBindingTest : public ::testing::Test {
protected:
    PgpNative native{PgpNative::Search{[] { return true; }, &PgpLibraryLocator::candidates}};
};

TEST_F(PgpNativeBindingTest, OperationsRoundTripWithNonAsciiText) {
    const QString password = QStringLiteral("пароль ключа");
    const auto alice = native.generateKey(QStringLiteral("alice@example.org"), password);
    const auto bob = native.generateKey(QStringLiteral("bob@example.org"), QStringLiteral("bob"));
    EXPECT_EQ(alice.fingerprint.size(), 40);
    EXPECT_EQ(native.fingerprint(alice.publicKey), alice.fingerprint);

    // The last character takes two UTF-16 units and four UTF-8 bytes, so a wrong length or
    // conversion on either side would show.
    const QString text = QStringLiteral("Съешь же ещё этих мягких французских булок 🥐");
    const auto ciphertext = native.encryptSign(bob.publicKey, alice.privateKey, password, text);
    EXPECT_TRUE(ciphertext.startsWith("-----BEGIN PGP MESSAGE-----"));
    EXPECT_EQ(native.decryptVerify(bob.privateKey, QStringLiteral("bob"), ciphertext, alice.publicKey), text);
    // The library's own failure text comes through unchanged.
    EXPECT_EQ(failureOf([&] { native.decryptVerify(bob.privateKey, QStringLiteral("bob"), ciphertext, bob.publicKey); }),
              "signature not valid");

    // One blob opens in two ways, by recovery code or by key password. The typed code may differ
    // in case and dashes: "abcd-2345-efgh" matches "ABCD2345EFGH".
    const auto blob = native.escrowSecret(alice.privateKey, QStringLiteral("ABCD2345EFGH"), password);
    EXPECT_EQ(native.unlockEscrowed(blob, QStringLiteral("abcd-2345-efgh")), alice.privateKey);
    EXPECT_EQ(native.unlockEscrowedWithPassword(blob, password), alice.privateKey);
    EXPECT_NE(failureOf([&] { native.unlockEscrowedWithPassword(blob, QStringLiteral("пароль")); }), "<no failure>");
}

} // namespace
} // namespace ostrel
