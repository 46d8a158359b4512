/*
 * Runs the client side of SCRAM against the exchanges printed in the RFCs and against malformed
 * server messages. A mechanism is used in a set order: process() builds the first message and
 * stores the client nonce, challenge() checks the server's reply and returns the proof, and
 * verifySuccess() compares the server's signature with the expected one. The state between these
 * calls is kept in the Scram object inside SASL, which is why tests that go through a mechanism
 * make a fresh SASL for each exchange and set the nonce source before process().
 */
#include "vexal/sasl/sasl.h"
#include "vexal/sasl/sasl_exception.h"
#include "vexal/sasl/scram.h"
#include "vexal/sasl/scram_mechanism.h"

#include <gtest/gtest.h>

using namespace vexal;

namespace {

// Wraps a server-final message the way a success element carries it, which is the form
// verifySuccess takes.
QString base64(const QString &text) { return QString::fromLatin1(text.toUtf8().toBase64()); }

// One complete exchange, with the messages in the order they are sent and in plain text, before
// any Base64.
struct ScramVector {
    const char *mechanism;
    // The one random input on the client side; once it is given, all client messages can be
    // predicted.
    const char *clientNonce;
    const char *clientFirst;
    const char *serverFirst;
    const char *clientFinal;
    const char *serverFinal;
};

// RFC 5802 section 5 and RFC 7677 section 3: user "user", password "pencil".
const ScramVector rfcVectors[] = {
    {"SCRAM-SHA-1", "fyko+d2lbbFgONRv9qkxdawL", "n,,n=user,r=fyko+d2lbbFgONRv9qkxdawL",
     "r=fyko+d2lbbFgONRv9qkxdawL3rfcNHYJY1ZVvWVs7j,s=QSXCR+Q6sek8bf92,i=4096",
     "c=biws,r=fyko+d2lbbFgONRv9qkxdawL3rfcNHYJY1ZVvWVs7j,p=v0X8v3Bz2T0CJGbJQyF0X+HI4Ts=",
     "v=rmF9pqV8S7suAoZWja4dJRkFsKQ="},
    {"SCRAM-SHA-256", "rOprNGfwEbeRWgbNEkqO", "n,,n=user,r=rOprNGfwEbeRWgbNEkqO",
     "r=rOprNGfwEbeRWgbNEkqO%hvYDpWUa2RaTCAfuxFIlj)hNlF$k0,s=W22ZaJ0SNY7soEsUEjb6gQ==,i=4096",
     "c=biws,r=rOprNGfwEbeRWgbNEkqO%hvYDpWUa2RaTCAfuxFIlj)hNlF$k0,"
     "p=dHzbZapWIk4jUhN+Ute9ytag9zjfMHgsqmmiz7AndVQ=",
     "v=6rriTRBi23WpRR/wtup+mMhUZUn/dB5nLTJRsjl95G4="},
};

// A mechanism chosen the way the client chooses it, with a fixed client nonce.
std::shared_ptr<Mechanism> chooseWithNonce(SASL &sasl, const QString &mechanism, const QString &nonce,
                                           const QString &password = QStringLiteral("pencil")) {
    // The lambda holds its own copy of the nonce, because it is called later, when process() runs.
    sasl.scram().setNonceSource([nonce] { return nonce; });
    return sasl.choose({mechanism}, [password](const QStringList &, const QStringList &) {
        return SASLCredentials{{QStringLiteral("username"), QStringLiteral("user")},
                               {QStringLiteral("password"), password}};
    });
}

// Returns the error that a server-first message provokes, for the caller to compare. The vector
// nonce is used, so a message must start with it to get past the nonce check.
SASLException scramFailure(const QString &serverFirst) {
    SASL sasl;
    auto mechanism = chooseWithNonce(sasl, QStringLiteral("SCRAM-SHA-1"), QStringLiteral("fyko+d2lbbFgONRv9qkxdawL"));
    // Needed first: it stores the nonce that challenge() compares with.
    mechanism->process();
    try {
        mechanism->challenge(serverFirst);
    } catch (const SASLException &error) {
        return error;
    }
    ADD_FAILURE() << "no SASLException for " << serverFirst.toStdString();
    // A stand-by value for when nothing was thrown; its code differs from those expected, so the
    // caller's checks fail as well.
    return SASLException::noMechanism();
}

TEST(Scram, ReproducesTheRfcExchangesAndAcceptsOnlyTheServerSignature) {
    for (const ScramVector &vector : rfcVectors) {
        SCOPED_TRACE(vector.mechanism);
        SASL sasl;
        auto mechanism = chooseWithNonce(sasl, QString::fromLatin1(vector.mechanism), QString::fromLatin1(vector.clientNonce));
        EXPECT_EQ(mechanism->process(), QString::fromLatin1(vector.clientFirst));
        EXPECT_EQ(mechanism->challenge(QString::fromLatin1(vector.serverFirst)), QString::fromLatin1(vector.clientFinal));

        EXPECT_TRUE(mechanism->verifySuccess(base64(QString::fromLatin1(vector.serverFinal))));
        // One flipped character of the signature, a missing "v=", or text that is not Base64.
        QString forged = QString::fromLatin1(vector.serverFinal);
        // Index 4 is the third signature character after "v=". In the SHA-1 vector F becomes A; an
        // A would become B, so the text changes in either case.
        forged[4] = forged[4] == u'A' ? u'B' : u'A';
        EXPECT_FALSE(mechanism->verifySuccess(base64(forged)));
        EXPECT_FALSE(mechanism->verifySuccess(base64(QString::fromLatin1(vector.serverFinal).mid(2))));
        EXPECT_FALSE(mechanism->verifySuccess(QStringLiteral("%%%not base64")));
        EXPECT_FALSE(mechanism->verifySuccess(QString()));
    }
}

TEST(Scram, WrongPasswordGivesADifferentProofAndSignature) {
    const ScramVector &vector = rfcVectors[0];
    SASL sasl;
    auto mechanism = chooseWithNonce(sasl, QStringLiteral("SCRAM-SHA-1"), QString::fromLatin1(vector.clientNonce),
                                     QStringLiteral("pencil2"));
    mechanism->process();
    // The proof and the server signature both derive from the salted password. A wrong password
    // therefore also makes the client reject the genuine server signature.
    EXPECT_NE(mechanism->challenge(QString::fromLatin1(vector.serverFirst)), QString::fromLatin1(vector.clientFinal));
    EXPECT_FALSE(mechanism->verifySuccess(base64(QString::fromLatin1(vector.serverFinal))));
}

TEST(Scram, NoSuccessIsAcceptedBeforeAChallengeWasAnswered) {
    SASL sasl;
    auto mechanism = chooseWithNonce(sasl, QStringLiteral("SCRAM-SHA-1"), QStringLiteral("abc"));
    mechanism->process();
    // The signature here is empty, and no expected one has been computed yet. A bare comparison of
    // empty with empty would match, so the missing exchange has to be refused in its own right.
    EXPECT_FALSE(mechanism->verifySuccess(base64(QStringLiteral("v="))));
}

TEST(Scram, PadsAnUnpaddedSalt) {
    SASL sasl;
    auto mechanism = chooseWithNonce(sasl, QStringLiteral("SCRAM-SHA-256"), QStringLiteral("rOprNGfwEbeRWgbNEkqO"));
    mechanism->process();
    const QString response =
        mechanism->challenge(QStringLiteral("r=rOprNGfwEbeRWgbNEkqOserver,s=W22ZaJ0SNY7soEsUEjb6gQ,i=4096"));
    EXPECT_TRUE(response.startsWith(QStringLiteral("c=biws,r=rOprNGfwEbeRWgbNEkqOserver,p=")));
}

TEST(Scram, MalformedServerFirstMessagesRaiseTheMatchingError) {
    // The client nonce plus a server part, so these messages pass the nonce check and reach the
    // later ones.
    const QString nonce = QStringLiteral("r=fyko+d2lbbFgONRv9qkxdawLserver");
    struct Case {
        QString serverFirst;
        QString code;
        QString message;
    };
    const QString scramError = QStringLiteral("SCRAM_ERROR");
    // 4095 is one below the minimum. Text and a number too large to parse count as no iteration
    // count. 2000000000 does parse but exceeds the upper limit, which bounds the hashing a server
    // can demand. The last case has neither nonce nor count and reports the count, so that is
    // checked before the nonce too.
    const Case cases[] = {
        {QString(), scramError, "SCRAM authentication error: The challenge from the server is empty"},
        {nonce + ",s=QSXCR+Q6sek8bf92", scramError, "SCRAM authentication error: Iteration is null or lesser than 4096"},
        {nonce + ",s=QSXCR+Q6sek8bf92,i=0", scramError,
         "SCRAM authentication error: Iteration is null or lesser than 4096"},
        {nonce + ",s=QSXCR+Q6sek8bf92,i=4095", scramError,
         "SCRAM authentication error: Iteration is null or lesser than 4096"},
        {nonce + ",s=QSXCR+Q6sek8bf92,i=-5000", scramError,
         "SCRAM authentication error: Iteration is null or lesser than 4096"},
        {nonce + ",s=QSXCR+Q6sek8bf92,i=many", scramError,
         "SCRAM authentication error: Iteration is null or lesser than 4096"},
        {nonce + ",s=QSXCR+Q6sek8bf92,i=99999999999999999999999", scramError,
         "SCRAM authentication error: Iteration is null or lesser than 4096"},
        {nonce + ",s=QSXCR+Q6sek8bf92,i=2000000000", scramError,
         "SCRAM authentication error: Iteration count is greater than 10000000"},
        // The iteration count is checked before the salt.
        {nonce, scramError, "SCRAM authentication error: Iteration is null or lesser than 4096"},
        {nonce + ",i=4096", scramError, "SCRAM authentication error: Parsed salt from the challenge is null"},
        {nonce + ",s=Q$$X*,i=4096", scramError,
         "SCRAM authentication error: The salt from the challenge is not valid Base64"},
        // An unknown attribute ends the reading: what follows it is not seen.
        {nonce + ",m=ext,s=QSXCR+Q6sek8bf92,i=4096", scramError,
         "SCRAM authentication error: Iteration is null or lesser than 4096"},
        {"r=someoneelse,s=QSXCR+Q6sek8bf92,i=4096", "CNONCE_ERROR",
         "Client nonce is not applicable for this SASL mechanism"},
        // The server must add to our nonce, not just echo it.
        {"r=fyko+d2lbbFgONRv9qkxdawL,s=QSXCR+Q6sek8bf92,i=4096", "CNONCE_ERROR",
         "Client nonce is not applicable for this SASL mechanism"},
        {"s=QSXCR+Q6sek8bf92,i=4096", "CNONCE_ERROR", "Client nonce is not applicable for this SASL mechanism"},
        {QStringLiteral("\x01\xff garbage"), scramError,
         "SCRAM authentication error: Iteration is null or lesser than 4096"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.serverFirst.toStdString());
        // Builds a new SASL for each case, so no state carries over from the one before.
        const SASLException error = scramFailure(c.serverFirst);
        EXPECT_EQ(error.code(), c.code);
        EXPECT_EQ(error.message(), c.message);
    }
}

TEST(Scram, ForgetsTheExchangeWhenTheNonceDoesNotMatch) {
    SASL sasl;
    auto mechanism = chooseWithNonce(sasl, QStringLiteral("SCRAM-SHA-1"), QStringLiteral("fyko+d2lbbFgONRv9qkxdawL"));
    mechanism->process();
    EXPECT_FALSE(sasl.scram().exchange().cnonce.isEmpty());
    EXPECT_THROW(mechanism->challenge(QStringLiteral("r=other,s=QSXCR+Q6sek8bf92,i=4096")), SASLException);
    // The mismatch wipes the stored exchange, so a further challenge cannot be answered with the
    // old nonce.
    EXPECT_TRUE(sasl.scram().exchange().cnonce.isEmpty());
    EXPECT_TRUE(sasl.scram().exchange().clientFirstMessageBare.isEmpty());
}

TEST(Scram, EscapesCommaAndEqualsInTheUserName) {
    Scram scram;
    scram.setNonceSource([] { return QStringLiteral("N"); });
    // Comma becomes =2C and equals becomes =3D. Escaping the comma first and the equals sign
    // afterwards would give a=3D2Cb=3Dc, which this name would reveal.
    EXPECT_EQ(scram.clientFirstMessage(QStringLiteral("a,b=c")), "n,,n=a=2Cb=3Dc,r=N");
    // The bare form leaves out the "n,," header, since SCRAM computes its signatures over the
    // message without it.
    EXPECT_EQ(scram.exchange().clientFirstMessageBare, "n=a=2Cb=3Dc,r=N");
}

TEST(Scram, SecureNoncesAreTwelveBase64CharactersAndDiffer) {
    const QString first = Scram::secureNonce();
    const QString second = Scram::secureNonce();
    EXPECT_EQ(first.size(), 12);
    // 8 random bytes encode to 11 characters and one "=", hence the 12 above.
    EXPECT_EQ(QByteArray::fromBase64(first.toLatin1()).size(), 8);
    EXPECT_NE(first, second);
}

TEST(Scram, KnowsTheFourHashesAndRefusesOthers) {
    // Digest lengths show which function was used.
    EXPECT_EQ(Scram::hash(QStringLiteral("SHA-1"), "abc").size(), 20);
    EXPECT_EQ(Scram::hash(QStringLiteral("SHA-256"), "abc").size(), 32);
    EXPECT_EQ(Scram::hash(QStringLiteral("SHA-384"), "abc").size(), 48);
    EXPECT_EQ(Scram::hash(QStringLiteral("SHA-512"), "abc").size(), 64);
    // The published SHA-256 digest of "abc"; the lengths alone would not show a wrong digest.
    EXPECT_EQ(Scram::hash(QStringLiteral("SHA-256"), "abc").toHex(),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    try {
        // An unsupported name raises an error instead of returning an empty digest, which a caller
        // could go on to use as a key.
        Scram::hash(QStringLiteral("MD5"), "abc");
        FAIL() << "MD5 accepted";
    } catch (const SASLException &error) {
        EXPECT_EQ(error.code(), "UNKNOWN_HASH");
        EXPECT_EQ(error.message(), "Hash algorithm \"MD5\" is not supported");
    }
}

TEST(Scram, LongerHashesProduceProofsOfTheirLength) {
    for (const char *name : {"SCRAM-SHA-384", "SCRAM-SHA-512"}) {
        SCOPED_TRACE(name);
        SASL sasl;
        auto mechanism = chooseWithNonce(sasl, QString::fromLatin1(name), QStringLiteral("abc"));
        mechanism->process();
        // The server nonce "abcdef" extends the client's "abc", which is enough to be accepted.
        const QString response = mechanism->challenge(QStringLiteral("r=abcdef,s=QSXCR+Q6sek8bf92,i=4096"));
        // Takes everything after ",p=". Splitting at "=" would cut off the padding of the proof.
        const QString proof = response.section(QStringLiteral(",p="), 1);
        // The proof is the client key XORed with the client signature, so it is as long as the
        // digest: 48 bytes for SHA-384 and 64 for SHA-512.
        const int expected = QString::fromLatin1(name).endsWith(u"384") ? 48 : 64;
        EXPECT_EQ(QByteArray::fromBase64(proof.toLatin1()).size(), expected);
    }
}

} // namespace
