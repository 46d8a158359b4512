/*
 * Checks the two id elements, StanzaID and OriginID, alone and inside messages. Both require an id
 * attribute; StanzaID may also carry a by address, which must split into a JID. A missing id
 * raises MissingAttributeError, which lies outside the VexalException family, so it passes through
 * the readers of Message and Forwarded and fails the whole read.
 */
#include "vexal/plugins/sid/origin_id.h"
#include "vexal/plugins/sid/stanza_id.h"

#include "vexal/jid/jabber_id_exception.h"
#include "vexal/stanza/missing_attribute_error.h"
#include "vexal/plugins/forward/forwarded.h"
#include "vexal/stanza/message.h"
#include "vexal/stanza/xml_document.h"
#include "vexal/vexal_exception.h"

#include <gtest/gtest.h>

#include <functional>

using namespace vexal;

namespace {

TEST(StanzaID, RoundTripsWithAndWithoutBy) {
    // The last text has an empty id: the attribute is present, so it is read and written back,
    // unlike the missing id tested further down.
    for (const char *text : {
             R"(<stanza-id xmlns="urn:xmpp:sid:0" id="5f3dbc5e-e1d3-4077-a492-693f3769c7ad" by="room@muc.xmpp.org"/>)",
             R"(<stanza-id xmlns="urn:xmpp:sid:0" id="5f3dbc5e"/>)",
             R"(<stanza-id xmlns="urn:xmpp:sid:0" id=""/>)",
         }) {
        SCOPED_TRACE(text);
        EXPECT_EQ(StanzaID::fromXml(XmlDocument::parse(QString::fromUtf8(text))).toXmlString(),
                  QString::fromUtf8(text));
    }
    const StanzaID id = StanzaID::fromXml(
        XmlDocument::parse(R"(<stanza-id xmlns="urn:xmpp:sid:0" id="5f3d" by="Room@MUC.xmpp.org"/>)"));
    EXPECT_EQ(id.id, "5f3d");
    EXPECT_EQ(id.by->bare(), "Room@MUC.xmpp.org"); // split, not prepared
    EXPECT_EQ(id.name(), "stanza-id");
}

TEST(OriginID, RoundTrips) {
    const QString text = R"(<origin-id xmlns="urn:xmpp:sid:0" id="de305d54-75b4-431b-adb2-eb6b9e546014"/>)";
    const OriginID id = OriginID::fromXml(XmlDocument::parse(text));
    EXPECT_EQ(id.id, "de305d54-75b4-431b-adb2-eb6b9e546014");
    EXPECT_EQ(id.toXmlString(), text);
    EXPECT_EQ(id.name(), "origin-id");
}

TEST(StanzaID, AMissingIdIsAFailureOutsideTheLibraryFamily) {
    // Each text is paired with the reader for its element, so both classes run through the same
    // checks.
    const std::vector<std::pair<const char *, std::function<void(const XmlElement &)>>> readers{
        {R"(<stanza-id xmlns="urn:xmpp:sid:0" by="capulet.lit"/>)", [](const XmlElement &e) { StanzaID::fromXml(e); }},
        {R"(<origin-id xmlns="urn:xmpp:sid:0"/>)", [](const XmlElement &e) { OriginID::fromXml(e); }},
    };
    for (const auto &[text, read] : readers) {
        SCOPED_TRACE(text);
        const XmlElement element = XmlDocument::parse(QString::fromUtf8(text));
        // EXPECT_THROW would also accept a class derived from MissingAttributeError, and says
        // nothing about base classes. The second read below therefore checks separately that a
        // handler for VexalException does not catch it.
        EXPECT_THROW(read(element), MissingAttributeError);
        try {
            read(element);
        } catch (const VexalException &) {
            ADD_FAILURE() << "a missing id must not be a library exception";
        } catch (...) {
        }
    }
}

TEST(StanzaID, RejectsABySplitThatFails) {
    // There is nothing after the "@", so the address has no domain and the split fails; the valid
    // id does not help.
    EXPECT_THROW(StanzaID::fromXml(XmlDocument::parse(R"(<stanza-id xmlns="urn:xmpp:sid:0" id="1" by="a@"/>)")),
                 JabberIDException);
}

TEST(StanzaID, AMessageWithAStanzaIdWithoutIdFailsToReadAsAWhole) {
    const XmlElement message = XmlDocument::parse(
        R"(<message xmlns="jabber:client" id="m1"><body>hi</body><stanza-id xmlns="urn:xmpp:sid:0" by="x.lit"/></message>)");
    // No fallback to a generic child happens here, so the readable body is lost along with the
    // rest of the message.
    EXPECT_THROW(Message::fromXml(message), MissingAttributeError);

    const XmlElement forwarded = XmlDocument::parse(
        R"(<forwarded xmlns="urn:xmpp:forward:0"><message xmlns="jabber:client">)"
        R"(<origin-id xmlns="urn:xmpp:sid:0"/></message></forwarded>)");
    // The error starts in the origin-id and passes through two readers, first the message and then
    // the forwarded wrapper.
    EXPECT_THROW(Forwarded::fromXml(forwarded), MissingAttributeError);
}

} // namespace
