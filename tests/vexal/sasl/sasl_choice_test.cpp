/*
 * Checks how SASL::choose picks a mechanism from an offer and fills it with credentials, and what
 * PLAIN then sends. choose takes the offered names, a callback that supplies credentials and,
 * optionally, one that supplies security options; the tests pass callbacks with set answers, so
 * the outcome follows from the inputs alone. The chosen mechanism comes back with its credentials
 * already checked and prepared, and process() builds its first message from them. Refusals arrive
 * as a SASLException with a code, while text that cannot be prepared raises
 * StringPreparationException.
 */
#include "vexal/jid/string_preparation.h"
#include "vexal/sasl/sasl.h"
#include "vexal/sasl/sasl_exception.h"
#include "vexal/sasl/sasl_plain.h"

#include <gtest/gtest.h>

using namespace vexal;

namespace {

// Ignores the required and optional names it is asked for, so a test can return too few
// credentials on purpose. The copy in the lambda keeps them alive after this function returns.
SASL::CredentialsCallback fixedCredentials(SASLCredentials credentials) {
    return [credentials](const QStringList &, const QStringList &) { return credentials; };
}

const SASLCredentials userAndPassword{{QStringLiteral("username"), QStringLiteral("user")},
                                      {QStringLiteral("password"), QStringLiteral("pencil")}};

TEST(SASLChoice, PrefersScramSha1ThenTheLongerScramsThenPlainThenAnonymous) {
    const QStringList preference{"SCRAM-SHA-1", "SCRAM-SHA-512", "SCRAM-SHA-384", "SCRAM-SHA-256", "PLAIN", "ANONYMOUS"};
    for (qsizetype first = 0; first < preference.size(); ++first) {
        // Each round drops the most preferred name left. With first = 4 the offer is X-UNKNOWN,
        // ANONYMOUS, PLAIN, and PLAIN must win.
        SASL sasl;
        // Offered in reverse order, so that the offer order cannot decide.
        QStringList offered = preference.mid(first);
        std::reverse(offered.begin(), offered.end());
        offered.prepend(QStringLiteral("X-UNKNOWN"));
        EXPECT_EQ(sasl.choose(offered, fixedCredentials(userAndPassword))->name(), preference[first]);
    }
}

TEST(SASLChoice, NothingUsableOfferedIsNoMechanism) {
    SASL sasl;
    // An empty offer and one with only unsupported names end in the same error.
    for (const QStringList &offered : {QStringList{}, QStringList{"EXTERNAL", "X-OAUTH2"}}) {
        try {
            sasl.choose(offered, fixedCredentials(userAndPassword));
            // Does not leave the test, so the second offer is still tried.
            ADD_FAILURE() << "chose something";
        } catch (const SASLException &error) {
            EXPECT_EQ(error.code(), "NO_MECHANISM");
            EXPECT_EQ(error.message(), "No appropriate SASL mechanism was found");
        }
    }
}

TEST(SASLChoice, AnEmptyRequiredCredentialIsMissingAndNamesTheMechanism) {
    SASL sasl;
    try {
        // The password key is present but its value is empty, which counts the same as a missing
        // key.
        sasl.choose({"SCRAM-SHA-256"}, fixedCredentials({{QStringLiteral("username"), QStringLiteral("user")},
                                                         {QStringLiteral("password"), QString()}}));
        FAIL() << "chose without a password";
    } catch (const SASLException &error) {
        EXPECT_EQ(error.code(), "MISSING_CREDENTIAL");
        EXPECT_EQ(error.mechanism(), "SCRAM-SHA-256");
        EXPECT_EQ(error.message(), "Missing credential \"password\" required for SCRAM-SHA-256 mechanism");
    }
    // ANONYMOUS needs nothing.
    EXPECT_EQ(sasl.choose({"ANONYMOUS"}, fixedCredentials({}))->process(), "Anonymous");
}

TEST(SASLChoice, PreparesCredentialsWithSaslprepAndDefaultsOptionalOnes) {
    SASL sasl;
    // U+00AD (soft hyphen) maps to nothing.
    const auto mechanism = sasl.choose(
        {"PLAIN"}, fixedCredentials({{QStringLiteral("username"), QString::fromUtf8("us\u00ADer")},
                                     {QStringLiteral("password"), QString::fromUtf8("pen\u00ADcil")}}));
    EXPECT_EQ(mechanism->credential(QStringLiteral("username")), "user");
    EXPECT_EQ(mechanism->credential(QStringLiteral("password")), "pencil");
    // The callback gave no authzid, yet the key exists: optional credentials are filled in with a
    // default.
    EXPECT_TRUE(mechanism->credentials().contains(QStringLiteral("authzid")));

    // U+0007 is a control character, which SASLprep prohibits. It raises an error where the soft
    // hyphen was silently dropped.
    EXPECT_THROW(sasl.choose({"PLAIN"}, fixedCredentials({{QStringLiteral("username"), QStringLiteral("user")},
                                                          {QStringLiteral("password"), QString(QChar(0x0007))}})),
                 StringPreparationException);
}

TEST(SASLChoice, DefaultCredentialsComeFromTheStoreAndTheAccount) {
    SASLCredentialSource source;
    source.stored = {{QStringLiteral("password"), QStringLiteral("secret")}};
    source.requestedLocalpart = QStringLiteral("alice");
    source.requestedBareJid = QStringLiteral("alice@example.com");
    source.requestedDomain = QStringLiteral("example.com");
    source.serviceName = QStringLiteral("example.com");
    const auto callback = SASL::defaultCredentialsCallback(source);
    // The first list names the required credentials, the second the optional ones.
    const SASLCredentials credentials = callback({"username", "password", "email", "host", "service", "service-name"},
                                                 {"authzid", "token"});
    EXPECT_EQ(credentials.value("username"), "alice");
    EXPECT_EQ(credentials.value("password"), "secret");
    EXPECT_EQ(credentials.value("email"), "alice@example.com");
    EXPECT_EQ(credentials.value("host"), "example.com");
    // The source has no field for this one; the callback supplies "xmpp" itself.
    EXPECT_EQ(credentials.value("service"), "xmpp");
    EXPECT_EQ(credentials.value("service-name"), "example.com");
    // An optional name without a stored value is left out altogether, not returned empty.
    EXPECT_FALSE(credentials.contains("authzid"));
    EXPECT_FALSE(credentials.contains("token"));

    source.stored.insert(QStringLiteral("username"), QStringLiteral("override"));
    // A stored username goes before the requested localpart, which is still "alice".
    EXPECT_EQ(SASL::defaultCredentialsCallback(source)({"username"}, {}).value("username"), "override");
}

TEST(SASLPlainMessage, IsNulSeparatedAndLeavesOutAnAuthzidNamingTheAccount) {
    struct Case {
        QString authzid;
        QByteArray expected;
    };
    const Case cases[] = {
        {QString(), QByteArray("\0user\0pencil", 12)},
        {QStringLiteral("user@example.com"), QByteArray("\0user\0pencil", 12)},
        {QStringLiteral("admin@example.com"), QByteArray("admin@example.com\0user\0pencil", 29)},
    };
    for (const Case &c : cases) {
        SASL sasl(QStringLiteral("example.com"));
        SASLCredentials credentials = userAndPassword;
        credentials.insert(QStringLiteral("authzid"), c.authzid);
        const auto mechanism = sasl.choose({"PLAIN"}, fixedCredentials(credentials));
        EXPECT_EQ(mechanism->process().toUtf8(), c.expected);
        EXPECT_EQ(mechanism->process().toUtf8().toBase64(), c.expected.toBase64());
    }
    // Neither a domain nor an authzid is set here, and the message is the same as for the plain
    // account.
    SASL sasl;
    EXPECT_EQ(sasl.choose({"PLAIN"}, fixedCredentials(userAndPassword))->process().toUtf8().toBase64(),
              "AHVzZXIAcGVuY2ls");
}

TEST(SASLPlainMessage, ChallengesAreNotImplemented) {
    SASL sasl;
    const auto mechanism = sasl.choose({"PLAIN"}, fixedCredentials(userAndPassword));
    try {
        // PLAIN says everything in its first message, so a challenge has no answer and raises an
        // error that names the mechanism.
        mechanism->challenge(QStringLiteral("anything"));
        FAIL();
    } catch (const SASLException &error) {
        EXPECT_EQ(error.code(), "UNIMPLEMENTED_CHALLENGE");
        EXPECT_EQ(error.message(), "Challenge handling is not implemented for mechanism: PLAIN");
    }
}

TEST(SASLPlainMessage, SecurityOptionsThatForbidPlainCancelIt) {
    SASL sasl;
    // Turns a list of names into an options callback that sets each of them to true. The inner
    // lambda copies the names, as it runs after this call has returned.
    const auto only = [](QStringList names) {
        return [names](const QStringList &) {
            QMap<QString, bool> options;
            for (const QString &name : names)
                options.insert(name, true);
            return options;
        };
    };
    struct Case {
        QStringList options;
        QString message;
    };
    // First case: the stream is encrypted, but PLAIN is allowed only without encryption. Second
    // case: PLAIN is allowed only with encryption, and "encrypted" is not set.
    for (const Case &c : {Case{{"encrypted", "unencryptedPlain"}, "PLAIN with encryption"},
                          Case{{"encryptedPlain"}, "PLAIN without encryption"}}) {
        try {
            sasl.choose({"PLAIN"}, fixedCredentials(userAndPassword), only(c.options));
            ADD_FAILURE() << c.message.toStdString();
        } catch (const SASLException &error) {
            EXPECT_EQ(error.code(), "SASL_CANCELLED");
            EXPECT_EQ(error.message(), c.message);
        }
    }
    // Without an options callback nothing forbids PLAIN.
    EXPECT_NO_THROW(sasl.choose({"PLAIN"}, fixedCredentials(userAndPassword)));
}

} // namespace
