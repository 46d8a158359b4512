/*
 * Drives a FeatureMechanisms through SASL negotiations against a fake host that records what the
 * feature asks for. A test makes an offer with handleSASLAuth, plays the server through
 * handleChallenge, handleSuccess or handleFailure, and then reads the sent packets, restarts,
 * disconnects and failure texts from the host. The nonce and exchange state sit in the SASL object
 * that the fixture shares with the feature, so a test can pin the nonce before the offer. Server
 * answers are fed in after an accepted offer, since that is what selects the mechanism they are
 * meant for.
 */
#include "vexal/log/log.h"
#include "vexal/sasl/feature_mechanisms.h"
#include "vexal/sasl/mechanism.h"
#include "vexal/sasl/sasl.h"
#include "vexal/sasl/sasl_auth.h"
#include "vexal/sasl/sasl_challenge.h"
#include "vexal/sasl/sasl_failure.h"
#include "vexal/sasl/sasl_mechanisms.h"
#include "vexal/sasl/sasl_negotiation_host.h"
#include "vexal/sasl/sasl_response.h"
#include "vexal/sasl/sasl_success.h"
#include "vexal/sasl/scram.h"
#include "vexal/stanza/xml_document.h"

#include <gtest/gtest.h>

#include <string>

using namespace vexal;

namespace {

// Records what the feature asks of its client.
class FakeHost : public SASLNegotiationHost {
public:
    // Set through markAuthenticated and read back through isAuthenticated, so a success in a test
    // also changes how the feature treats the next offer.
    bool authenticated = false;
    // Handed out as a copy on request, so a test may edit it up to the moment of the offer.
    SASLCredentialSource source;
    SASLCredentials stored;
    std::vector<PacketPtr> sent;
    int restarts = 0;
    std::vector<bool> disconnects; // the consume flag of each
    QStringList failures;

    bool isAuthenticated() const override { return authenticated; }
    void markAuthenticated() override { authenticated = true; }
    SASLCredentialSource credentialSource() const override { return source; }
    void storeCredentials(const SASLCredentials &credentials) override { stored = credentials; }
    void send(PacketPtr packet) override { sent.push_back(std::move(packet)); }
    void restartStream() override { ++restarts; }
    void disconnect(bool consume) override { disconnects.push_back(consume); }
    void failedAuthentication(const QString &text) override { failures.append(text); }

    // The mechanism of every "auth" sent so far.
    QStringList authMechanisms() const {
        QStringList names;
        for (const auto &packet : sent) {
            // Responses share this list; the cast gives null for them and they are skipped.
            if (const auto auth = std::dynamic_pointer_cast<SASLAuth>(packet))
                names.append(auth->mechanism);
        }
        return names;
    }
};

class FeatureMechanismsTest : public ::testing::Test {
protected:
    // The view need not end in a NUL, so its size is passed along.
    FeatureMechanismsTest() : log([this](std::string_view line) { lines.append(QString::fromUtf8(line.data(), qsizetype(line.size()))); }) {
        // No username is stored: it has to come from the requested localpart below.
        host.source.stored = {{QStringLiteral("password"), QStringLiteral("pencil")}};
        host.source.requestedLocalpart = QStringLiteral("user");
        host.source.requestedBareJid = QStringLiteral("user@example.com");
        host.source.requestedDomain = QStringLiteral("example.com");
    }

    static SASLMechanisms offer(QStringList names) { return SASLMechanisms(std::move(names)); }
    static SASLFailure failure(const QString &xml) { return SASLFailure::fromXml(XmlDocument::parse(xml)); }

    // The declaration order matters: log writes into lines, and feature works on host and sasl, so
    // what is used is built first and destroyed last.
    QStringList lines;
    Log log;
    FakeHost host;
    SASL sasl{QStringLiteral("example.com")};
    FeatureMechanisms feature{host, sasl};
};

TEST_F(FeatureMechanismsTest, RunsAScramExchangeAndRestartsTheStreamOnAVerifiedSuccess) {
    // The proof depends on the client nonce, so it must be pinned before the offer, which already
    // builds the first message.
    sasl.scram().setNonceSource([] { return QStringLiteral("fyko+d2lbbFgONRv9qkxdawL"); });
    ASSERT_TRUE(feature.handleSASLAuth(offer({"PLAIN", "SCRAM-SHA-1"})));
    ASSERT_EQ(host.sent.size(), 1u);
    // The payload is the Base64 of "n,,n=user,r=" followed by the nonce. PLAIN stood first in the
    // offer but was passed over.
    EXPECT_EQ(host.sent[0]->toXmlString(), "<auth xmlns=\"urn:ietf:params:xml:ns:xmpp-sasl\" mechanism=\"SCRAM-SHA-1\">"
                                           "biwsbj11c2VyLHI9ZnlrbytkMmxiYkZnT05Sdjlxa3hkYXdM</auth>");
    EXPECT_EQ(host.stored.value("username"), "user");

    // A challenge object holds decoded text, so the server-first message is given in the clear
    // here.
    feature.handleChallenge(
        SASLChallenge(QStringLiteral("r=fyko+d2lbbFgONRv9qkxdawL3rfcNHYJY1ZVvWVs7j,s=QSXCR+Q6sek8bf92,i=4096")));
    ASSERT_EQ(host.sent.size(), 2u);
    // The packet holds the plain text and turns it into Base64 when written as XML. "biws" is
    // itself the Base64 of the "n,," header.
    EXPECT_EQ(std::static_pointer_cast<SASLResponse>(host.sent[1])->text,
              "c=biws,r=fyko+d2lbbFgONRv9qkxdawL3rfcNHYJY1ZVvWVs7j,p=v0X8v3Bz2T0CJGbJQyF0X+HI4Ts=");

    // Unlike a challenge, a success keeps its text in Base64, and the mechanism decodes it while
    // verifying.
    feature.handleSuccess(SASLSuccess(QString::fromLatin1(QByteArray("v=rmF9pqV8S7suAoZWja4dJRkFsKQ=").toBase64())));
    EXPECT_TRUE(host.authenticated);
    EXPECT_EQ(host.restarts, 1);
    EXPECT_TRUE(host.disconnects.empty());
    // A success clears the list of tried mechanisms, so a later connection starts from the
    // preferred one again.
    EXPECT_TRUE(feature.attempted().isEmpty());

    // Authenticated on this connection: the post-SASL features do not start again.
    EXPECT_FALSE(feature.handleSASLAuth(offer({"SCRAM-SHA-1"})));
    EXPECT_EQ(host.sent.size(), 2u);

    // Nothing secret reached the log.
    for (const QString &line : lines) {
        // Checked in turn: the password, the client proof and the server signature.
        EXPECT_FALSE(line.contains(QStringLiteral("pencil")));
        EXPECT_FALSE(line.contains(QStringLiteral("v0X8v3Bz2T0CJGbJQyF0X")));
        EXPECT_FALSE(line.contains(QStringLiteral("rmF9pqV8S7suAoZWja4dJRkFsKQ")));
    }
}

TEST_F(FeatureMechanismsTest, AServerSignatureMismatchDisconnectsWithoutAuthenticating) {
    sasl.scram().setNonceSource([] { return QStringLiteral("fyko+d2lbbFgONRv9qkxdawL"); });
    ASSERT_TRUE(feature.handleSASLAuth(offer({"SCRAM-SHA-1"})));
    feature.handleChallenge(
        SASLChallenge(QStringLiteral("r=fyko+d2lbbFgONRv9qkxdawL3rfcNHYJY1ZVvWVs7j,s=QSXCR+Q6sek8bf92,i=4096")));
    // The first four signature characters are replaced by "AAAA". It is still Base64 of the right
    // length, so it is the comparison that has to reject it.
    feature.handleSuccess(SASLSuccess(QString::fromLatin1(QByteArray("v=AAAApqV8S7suAoZWja4dJRkFsKQ=").toBase64())));
    EXPECT_FALSE(host.authenticated);
    EXPECT_EQ(host.restarts, 0);
    EXPECT_EQ(host.disconnects, std::vector<bool>{true});
}

TEST_F(FeatureMechanismsTest, ASuccessWithoutAnyExchangeIsNotAcceptedForScram) {
    ASSERT_TRUE(feature.handleSASLAuth(offer({"SCRAM-SHA-256"})));
    // No challenge was answered, so there is no server signature to check and the success proves
    // nothing about the server.
    feature.handleSuccess(SASLSuccess());
    EXPECT_FALSE(host.authenticated);
    EXPECT_EQ(host.disconnects, std::vector<bool>{true});
}

TEST_F(FeatureMechanismsTest, AMalformedChallengeDisconnectsAndSendsNoResponse) {
    ASSERT_TRUE(feature.handleSASLAuth(offer({"SCRAM-SHA-1"})));
    // The server nonce has to begin with the client's; this one does not.
    feature.handleChallenge(SASLChallenge(QStringLiteral("r=not-our-nonce,s=QSXCR+Q6sek8bf92,i=4096")));
    EXPECT_EQ(host.sent.size(), 1u);
    EXPECT_EQ(host.disconnects, std::vector<bool>{true});
}

TEST_F(FeatureMechanismsTest, FallsBackFromScramToPlainThenGivesUp) {
    ASSERT_TRUE(feature.handleSASLAuth(offer({"PLAIN", "SCRAM-SHA-256"})));
    EXPECT_EQ(host.authMechanisms(), (QStringList{"SCRAM-SHA-256"}));

    // True means that another mechanism was started, false that none is left.
    EXPECT_TRUE(feature.handleFailure(failure("<failure><not-authorized/></failure>")));
    // The failure carries no text, so the message is built from the mechanism name.
    EXPECT_EQ(host.failures, (QStringList{"SCRAM-SHA-256 failed"}));
    EXPECT_EQ(host.authMechanisms(), (QStringList{"SCRAM-SHA-256", "PLAIN"}));
    // Base64 of NUL, "user", NUL, "pencil".
    EXPECT_EQ(std::static_pointer_cast<SASLAuth>(host.sent.back())->initialResponse, "AHVzZXIAcGVuY2ls");

    EXPECT_FALSE(feature.handleFailure(failure("<failure><not-authorized/></failure>")));
    // When the last mechanism fails, the closing message takes the place of "PLAIN failed".
    EXPECT_EQ(host.failures, (QStringList{"SCRAM-SHA-256 failed", "All mechanisms failed"}));
    EXPECT_EQ(host.sent.size(), 2u);
    EXPECT_TRUE(host.disconnects.empty()); // the connection is left to the app
    EXPECT_TRUE(lines.join(QString()).contains(QStringLiteral("(attempt 2/2)")));
}

TEST_F(FeatureMechanismsTest, TheServersTextIsPassedOn) {
    ASSERT_TRUE(feature.handleSASLAuth(offer({"PLAIN"})));
    // The server's text wins even over "All mechanisms failed", although no mechanism is left.
    EXPECT_FALSE(feature.handleFailure(failure("<failure><not-authorized/><text>Bad password</text></failure>")));
    EXPECT_EQ(host.failures, (QStringList{"Bad password"}));
}

TEST_F(FeatureMechanismsTest, TriesEveryOfferedMechanismBeforeGivingUp) {
    ASSERT_TRUE(feature.handleSASLAuth(offer({"PLAIN", "SCRAM-SHA-1", "SCRAM-SHA-256"})));
    EXPECT_TRUE(feature.handleFailure(failure("<failure><not-authorized/></failure>")));
    EXPECT_TRUE(feature.handleFailure(failure("<failure><not-authorized/></failure>")));
    EXPECT_FALSE(feature.handleFailure(failure("<failure><not-authorized/></failure>")));
    // The order follows the client's preference, not the offer, in which PLAIN came first.
    EXPECT_EQ(host.authMechanisms(), (QStringList{"SCRAM-SHA-1", "SCRAM-SHA-256", "PLAIN"}));
}

TEST_F(FeatureMechanismsTest, WithoutAPasswordOnlyAnonymousIsUsed) {
    host.source.stored.clear();
    // SCRAM and PLAIN fail locally for want of a password. Both are reported and skipped within
    // this one call, and nothing is sent for them.
    ASSERT_TRUE(feature.handleSASLAuth(offer({"SCRAM-SHA-1", "PLAIN", "ANONYMOUS"})));
    EXPECT_EQ(host.authMechanisms(), (QStringList{"ANONYMOUS"}));
    EXPECT_EQ(std::static_pointer_cast<SASLAuth>(host.sent.back())->initialResponse, "QW5vbnltb3Vz");
    EXPECT_EQ(host.failures, (QStringList{"SCRAM-SHA-1 failed", "PLAIN failed"}));
}

TEST_F(FeatureMechanismsTest, NothingUsableDisconnectsWithoutWaitingForTheQueue) {
    EXPECT_FALSE(feature.handleSASLAuth(offer({"EXTERNAL"})));
    EXPECT_TRUE(host.sent.empty());
    // The consume flag is false here, while a failed exchange disconnects with true.
    EXPECT_EQ(host.disconnects, std::vector<bool>{false});
    EXPECT_TRUE(lines.join(QString()).contains(QStringLiteral("Available mechanisms: EXTERNAL. Aborting connection...")));
}

TEST_F(FeatureMechanismsTest, FailedMechanismsStayExcludedOnTheNextConnectionUntilASuccess) {
    ASSERT_TRUE(feature.handleSASLAuth(offer({"PLAIN", "SCRAM-SHA-1"})));
    EXPECT_TRUE(feature.handleFailure(failure("<failure><not-authorized/></failure>")));
    // The connection drops; the next one offers the same mechanisms again.
    ASSERT_TRUE(feature.handleSASLAuth(offer({"PLAIN", "SCRAM-SHA-1"})));
    // The first PLAIN is the fallback after the failure, the second answers the new offer.
    // SCRAM-SHA-1 is not retried, because the list of failures outlives the connection.
    EXPECT_EQ(host.authMechanisms(), (QStringList{"SCRAM-SHA-1", "PLAIN", "PLAIN"}));

    // PLAIN has no server signature, so an empty success is enough, unlike for SCRAM.
    feature.handleSuccess(SASLSuccess());
    EXPECT_TRUE(host.authenticated);
    EXPECT_TRUE(feature.attempted().isEmpty());
}

} // namespace
