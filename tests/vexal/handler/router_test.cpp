/*
 * Checks how Router hands a packet to its handlers and what it sends back when none takes it, with
 * FakeTransport recording the replies. The handlers only note their name, so the tests can tell
 * who was chosen. DescendantMatcher is tested separately, by calling matches() directly: first on
 * packets with a fixed element, then on Message objects, whose verdict must equal the one their
 * written XML gives.
 */
#include "fake_transport.h"

#include "vexal/handler/descendant_matcher.h"
#include "vexal/handler/router.h"
#include "vexal/plugins/sid/stanza_id.h"
#include "vexal/stanza/error_stanza.h"
#include "vexal/stanza/iq.h"
#include "vexal/stanza/message.h"

#include <gtest/gtest.h>

using namespace vexal;
using ostrel::testing::FakeTransport;

namespace {

// A packet of any name, with a fixed element.
class NamedPacket : public Packet {
public:
    NamedPacket(QString name, XmlElement element) : name_(std::move(name)), element_(std::move(element)) {}
    XmlElement toXml() const override { return element_; }
    QString name() const override { return name_; }

private:
    QString name_;
    XmlElement element_;
};

class RouterTest : public ::testing::Test {
protected:
    // The router is one instance shared by the tests, and the handlers point to this fixture. Any
    // left behind would take packets of later tests and write into a destroyed object.
    void TearDown() override {
        for (const auto &name : Router::instance().handlerNames())
            Router::instance().removeHandler(name);
    }

    // Builds a handler that records its name on delivery; the caller chains packet() or id() to
    // say what it matches.
    Handler recording(const QString &name) {
        return Handler(name, [this, name](const PacketPtr &) { delivered.push_back(name); });
    }

    std::vector<QString> delivered;
    FakeTransport transport;
};

// The sender and receiver differ in every part, so a reply that fails to swap them is noticed.
std::shared_ptr<IQ> iqOfType(const QString &type) {
    auto iq = std::make_shared<IQ>();
    iq->type = type;
    iq->id = "req-1";
    iq->from = JabberID("alice@example.com/desk");
    iq->to = JabberID("bob@example.com/phone");
    return iq;
}

TEST_F(RouterTest, OnlyTheFirstMatchingHandlerReceivesThePacket) {
    Router::instance().addHandler(recording("first").packet("message"));
    Router::instance().addHandler(recording("second").packet("message"));
    // Both handlers match, so the order of adding decides.
    Router::instance().route(std::make_shared<Message>(), transport);
    EXPECT_EQ(delivered, std::vector<QString>{"first"});
}

TEST_F(RouterTest, AddingUnderAnExistingNameReplacesItInPlace) {
    Router::instance().addHandler(recording("a").packet("presence"));
    Router::instance().addHandler(recording("b").packet("message"));
    // The new "a" keeps the first place, so it gets the message ahead of "b". Had it been moved to
    // the end, "b" would have received it.
    Router::instance().addHandler(recording("a").packet("message"));
    EXPECT_EQ(Router::instance().handlerNames(), (std::vector<QString>{"a", "b"}));
    Router::instance().route(std::make_shared<Message>(), transport);
    EXPECT_EQ(delivered, std::vector<QString>{"a"});
    // Removing an unknown name changes nothing.
    Router::instance().removeHandler("unknown");
    EXPECT_EQ(Router::instance().handlerNames().size(), 2u);
}

TEST_F(RouterTest, UnhandledIqRequestGetsFeatureNotImplementedAddressedBack) {
    for (const char *type : {"get", "set"}) {
        // Cleared for each type, so that the count of 1 belongs to this round alone.
        transport.sent.clear();
        Router::instance().route(iqOfType(type), transport);
        ASSERT_EQ(transport.sent.size(), 1u) << type;
        // The cast to a reference throws if the reply is not an IQ, which fails the test.
        const auto &reply = dynamic_cast<const IQ &>(*transport.sent.front());
        EXPECT_EQ(reply.type, "error");
        EXPECT_EQ(reply.id, "req-1");
        // The reply keeps the id of the request and swaps its addresses, so the asker can match it
        // to what was sent.
        EXPECT_EQ(reply.to->full(), "alice@example.com/desk");
        EXPECT_EQ(reply.from->full(), "bob@example.com/phone");
        ASSERT_TRUE(reply.error.has_value());
        // 501 is the old numeric code for this condition, sent along with the type and the reason.
        EXPECT_EQ(reply.error->code, 501);
        EXPECT_EQ(reply.error->type, "cancel");
        EXPECT_EQ(reply.error->reason, "feature-not-implemented");
    }
}

// In XMPP only get and set ask for an answer. Replying to a result or an error could make two
// sides answer each other without end.
TEST_F(RouterTest, UnhandledIqAnswersAndStreamErrorsAreDropped) {
    Router::instance().route(iqOfType("result"), transport);
    Router::instance().route(iqOfType("error"), transport);
    Router::instance().route(std::make_shared<ErrorStanza>(), transport);
    EXPECT_TRUE(transport.sent.empty());
}

TEST_F(RouterTest, IdMatcherTakesOnlyTheIqWithThatId) {
    // Matches by id alone, so the type of the answer plays no part.
    Router::instance().addHandler(recording("answer").id("req-1"));
    auto other = iqOfType("result");
    other->id = "req-2";
    Router::instance().route(other, transport);
    EXPECT_TRUE(delivered.empty());
    Router::instance().route(iqOfType("result"), transport);
    EXPECT_EQ(delivered, std::vector<QString>{"answer"});
}

XmlElement messageWithChildren(std::initializer_list<const char *> children, bool itemsInsideEvent) {
    XmlElement message("message");
    for (const char *name : children) {
        // Taken by reference, so that the items element lands in the child stored in the message
        // and not in a copy.
        auto &child = message.appendChild(XmlElement(name));
        if (itemsInsideEvent && QString(name) == "event")
            child.appendChild(XmlElement("items"));
    }
    return message;
}

TEST(DescendantMatcher, RequiresEventAsFirstChildAndItemsBelowIt) {
    const DescendantMatcher matcher;
    // Four things can spoil the match, each tried alone below: another child in front of the
    // event, no items, another packet name and no children.
    EXPECT_TRUE(matcher.matches(NamedPacket("message", messageWithChildren({"event"}, true))));
    EXPECT_FALSE(matcher.matches(NamedPacket("message", messageWithChildren({"body", "event"}, true))));
    EXPECT_FALSE(matcher.matches(NamedPacket("message", messageWithChildren({"event"}, false))));
    EXPECT_FALSE(matcher.matches(NamedPacket("presence", messageWithChildren({"event"}, true))));
    EXPECT_FALSE(matcher.matches(NamedPacket("message", XmlElement("message"))));
    EXPECT_EQ(matcher.label(), "descendant-matcher");
}

// Wraps an element as a message extension that carries the element's own name and the full
// element.
MessageExtension extensionFrom(const XmlElement &element) {
    MessageExtension extension(element.localNameString());
    extension.element = element;
    return extension;
}

// Received messages are judged without writing them out whole; the verdict
// must be the one their written XML gives.
TEST(DescendantMatcher, JudgesReceivedMessagesAsTheirXmlWould) {
    const DescendantMatcher matcher;
    XmlElement eventWithItems("event");
    eventWithItems.appendAttribute("xmlns", "http://jabber.org/protocol/pubsub#event");
    eventWithItems.appendChild(XmlElement("items"));
    // Has no namespace, yet a case below still matches with it: the verdict goes by element names.
    XmlElement emptyEvent("event");
    XmlElement holdingItems("x");
    holdingItems.appendChild(XmlElement("items"));
    XmlElement holdingOther("x");
    holdingOther.appendChild(XmlElement("other"));

    // Holds a text for the failure output, the message to judge and the expected verdict.
    struct Case {
        const char *what;
        Message message;
        bool matches;
    };
    std::vector<Case> cases;
    {
        Message message;
        message.extensions.push_back(extensionFrom(eventWithItems));
        // The case stores a copy of the message, so the changes made further down do not reach it.
        cases.push_back({"event with items", message, true});
        // Set after the extension was added, yet the body is written first and so pushes the event
        // out of first place.
        message.body = "hi";
        cases.push_back({"a body comes first", message, false});
    }
    {
        Message message;
        message.extensions.push_back(extensionFrom(emptyEvent));
        message.extensions.push_back(extensionFrom(holdingItems));
        // The items need not be inside the event: an empty event as first child is enough if a
        // later child holds them.
        cases.push_back({"items under a later child", message, true});
        // Swaps only the last extension; the event stays first, so the missing items alone turn
        // the verdict.
        message.extensions.back() = extensionFrom(holdingOther);
        cases.push_back({"something else under a later child", message, false});
    }
    {
        Message message;
        message.extensions.push_back(extensionFrom(holdingItems));
        cases.push_back({"first child not an event", message, false});
    }
    {
        Message message;
        message.subject = "";
        message.payloads.push_back(std::make_shared<Message>());
        cases.push_back({"empty subject, first payload not an event", message, false});
    }
    {
        Message message;
        message.payloads.push_back(std::make_shared<StanzaID>(QStringLiteral("s1")));
        // This extension would match by itself, but the payload is written before it, so the first
        // child is the stanza id.
        message.extensions.push_back(extensionFrom(eventWithItems));
        cases.push_back({"a stanza id comes first", message, false});
    }
    cases.push_back({"no children", Message(), false});

    for (const auto &c : cases) {
        // The matcher sees the Message itself here. In the next check NamedPacket offers only the
        // finished XML, so the two ways of judging are held to the same answer.
        EXPECT_EQ(matcher.matches(c.message), c.matches) << c.what;
        EXPECT_EQ(matcher.matches(NamedPacket("message", c.message.toXml())), c.matches) << c.what;
    }
}

} // namespace
