/*
 * Checks the XML form of the SASL packets, the reader that picks a packet class by element name,
 * and the text of SASLException. The packets differ in who handles Base64: a response encodes its
 * text when written, a challenge decodes when read, and auth and success carry theirs unchanged.
 * Mixing these up would encode a message twice or not at all, so the tests pin the form on each
 * side.
 */
#include "vexal/sasl/sasl_auth.h"
#include "vexal/sasl/sasl_challenge.h"
#include "vexal/sasl/sasl_exception.h"
#include "vexal/sasl/sasl_failure.h"
#include "vexal/sasl/sasl_mechanisms.h"
#include "vexal/sasl/sasl_packet_reader.h"
#include "vexal/sasl/sasl_response.h"
#include "vexal/sasl/sasl_success.h"
#include "vexal/stanza/xml_document.h"
#include "vexal/vexal_internal_exception.h"

#include <gtest/gtest.h>

using namespace vexal;

namespace {

XmlElement xml(const QString &text) { return XmlDocument::parse(text); }

TEST(SASLMechanisms, ReadsEachOfferedNameOnceAndWritesThemBack) {
    const auto mechanisms = SASLMechanisms::fromXml(
        xml("<mechanisms xmlns='urn:ietf:params:xml:ns:xmpp-sasl'><mechanism>SCRAM-SHA-1</mechanism>"
            "<mechanism>PLAIN</mechanism><other>X</other><mechanism>PLAIN</mechanism></mechanisms>"));
    // The second PLAIN and the unknown <other> element are dropped; the order of the offer is
    // kept.
    EXPECT_EQ(mechanisms.mechanisms, (QStringList{"SCRAM-SHA-1", "PLAIN"}));
    EXPECT_EQ(mechanisms.toXmlString(), "<mechanisms xmlns=\"urn:ietf:params:xml:ns:xmpp-sasl\">"
                                        "<mechanism>SCRAM-SHA-1</mechanism><mechanism>PLAIN</mechanism></mechanisms>");
    EXPECT_TRUE(SASLMechanisms::fromXml(xml("<mechanisms/>")).mechanisms.isEmpty());
}

TEST(SASLAuth, WritesTheMechanismOnlyWhenItHasOne) {
    // The initial response is passed in as Base64 already and is written untouched.
    EXPECT_EQ(SASLAuth(QStringLiteral("PLAIN"), QStringLiteral("AHUAcA==")).toXmlString(),
              "<auth xmlns=\"urn:ietf:params:xml:ns:xmpp-sasl\" mechanism=\"PLAIN\">AHUAcA==</auth>");
    EXPECT_EQ(SASLAuth().toXmlString(), "<auth xmlns=\"urn:ietf:params:xml:ns:xmpp-sasl\"/>");
    EXPECT_EQ(SASLAuth().name(), "sasl:auth");
}

TEST(SASLResponse, EncodesUtf8AsBase64AndAnEmptyResponseAsEquals) {
    EXPECT_EQ(SASLResponse(QStringLiteral("c=biws")).toXmlString(),
              "<response xmlns=\"urn:ietf:params:xml:ns:xmpp-sasl\">Yz1iaXdz</response>");
    // The letter is two bytes in UTF-8, C3 A9, which give "w6k=". One byte per character would
    // give another result.
    EXPECT_EQ(SASLResponse(QString::fromUtf8("é")).toXml().innerText(), "w6k=");
    // A lone "=" is how XMPP marks a response that is present but empty.
    EXPECT_EQ(SASLResponse().toXmlString(), "<response xmlns=\"urn:ietf:params:xml:ns:xmpp-sasl\">=</response>");
    // Reading does not decode, so this text is still Base64.
    EXPECT_EQ(SASLResponse::fromXml(xml("<response>Yz1iaXdz</response>")).text, "Yz1iaXdz");
}

TEST(SASLChallenge, DecodesOneCharacterPerByteAndRefusesNonBase64) {
    EXPECT_EQ(SASLChallenge::fromXml(xml("<challenge xmlns='urn:ietf:params:xml:ns:xmpp-sasl'>cj1hYmMsaT00MDk2</challenge>")).text,
              "r=abc,i=4096");
    // The single byte FF is not valid UTF-8. Mapping bytes to characters one to one keeps it as
    // U+00FF.
    EXPECT_EQ(SASLChallenge::fromXml(xml("<challenge>/w==</challenge>")).text, QString(QChar(0xff)));
    EXPECT_EQ(SASLChallenge::fromXml(xml("<challenge/>")).text, "");
    const SASLChallenge challenge(QStringLiteral("r=abc"));
    // Writing encodes again, so a challenge survives the round trip.
    EXPECT_EQ(SASLChallenge::fromXml(challenge.toXml()), challenge);

    // A character outside the alphabet, a length of three without padding, and four non-ASCII
    // letters, whose count alone would pass as a full Base64 group.
    for (const char *bad : {"<challenge>cj1h*mM=</challenge>", "<challenge>cj1</challenge>",
                            "<challenge>\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9</challenge>"}) {
        SCOPED_TRACE(bad);
        try {
            SASLChallenge::fromXml(xml(QString::fromUtf8(bad)));
            ADD_FAILURE() << "accepted";
        } catch (const SASLException &error) {
            EXPECT_EQ(error.code(), "INVALID_BASE64");
        }
    }
}

TEST(SASLFailure, KeepsTheReasonAndEveryChild) {
    const auto failure = SASLFailure::fromXml(
        xml("<failure xmlns='urn:ietf:params:xml:ns:xmpp-sasl'><not-authorized/>"
            "<text xml:lang='en'>Wrong password</text></failure>"));
    EXPECT_EQ(failure.reason, "Wrong password");
    ASSERT_EQ(failure.nodes.size(), 2u);
    // The condition is the name of the defined-condition child, not of <text>.
    EXPECT_EQ(failure.condition(), "not-authorized");
    EXPECT_EQ(failure.toXmlString(), "<failure xmlns=\"urn:ietf:params:xml:ns:xmpp-sasl\"><not-authorized/>"
                                     "<text lang=\"en\">Wrong password</text></failure>");

    const auto bare = SASLFailure::fromXml(xml("<failure><aborted/></failure>"));
    // Without a <text> child the reason is unset rather than empty, so callers can tell the two
    // apart.
    EXPECT_FALSE(bare.reason.has_value());
    EXPECT_EQ(bare.condition(), "aborted");
}

TEST(SASLPacketReader, ReadsTheServerElementsByName) {
    // Starts with a space so that it can be put straight after the element name.
    const QString ns = QStringLiteral(" xmlns='urn:ietf:params:xml:ns:xmpp-sasl'");
    EXPECT_EQ(SASLPacketReader::parse(xml("<challenge" + ns + ">YWJj</challenge>"))->name(), "sasl:challenge");
    const auto success = SASLPacketReader::parse(xml("<success" + ns + ">dj1hYmM=</success>"));
    EXPECT_EQ(success->name(), "sasl:success");
    // Left in Base64, the form that a mechanism's verifySuccess expects.
    EXPECT_EQ(std::static_pointer_cast<SASLSuccess>(success)->text, "dj1hYmM=");
    EXPECT_EQ(SASLPacketReader::parse(xml("<failure" + ns + "><aborted/></failure>"))->name(), "sasl:failure");
    // <abort> is sent by the client, so the reader for server elements raises an exception instead
    // of returning null.
    EXPECT_THROW(SASLPacketReader::parse(xml("<abort" + ns + "/>")), VexalInternalException);
}

TEST(SASLException, TextFormCarriesCodeAndSuggestion) {
    const auto error = SASLException::missingCredential(QStringLiteral("password"), QStringLiteral("PLAIN"));
    EXPECT_EQ(error.message(), "Missing credential \"password\" required for PLAIN mechanism");
    EXPECT_EQ(error.mechanism(), "PLAIN");
    // The text form adds the code and the suggestion to what message() returns.
    EXPECT_EQ(error.toString(), "Missing credential \"password\" required for PLAIN mechanism [Code: MISSING_CREDENTIAL]\n"
                                "Suggestion: Provide the required credential in your SASL callback function");
    // Handlers that catch the general VexalException also get SASL errors.
    EXPECT_NE(dynamic_cast<const VexalException *>(&error), nullptr);
}

} // namespace
