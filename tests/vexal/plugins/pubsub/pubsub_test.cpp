/*
 * Checks how PubSub turns the pubsub event inside a message into application events.
 * PubSub::deliver takes the first PubSubEvent payload and, for each node listed in its items,
 * emits an event named after that node carrying the stanza of the last item. A Recorder subscribes
 * to chosen node names on an Eventius and logs what arrives, so it must be created before deliver
 * or route is called. Some tests build the event in memory, others start from XML, and the routing
 * test goes through the shared Router.
 */
#include "vexal/plugins/pubsub/pubsub.h"

#include "vexal/handler/router.h"
#include "vexal/plugins/pubsub/pubsub_event.h"
#include "vexal/plugins/vcard/vcard4.h"
#include "vexal/stanza/message.h"
#include "vexal/transport/packet_transport.h"

#include "xml_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

using vexal::Eventius;
using vexal::Message;
using vexal::PubSub;
using vexal::PubSubEvent;
using vexal::PubSubItem;
using vexal::StanzaPtr;
using vexal::VCard4;
using vexal::testing::parseXml;

namespace {

// These node names double as event names: the recorder listens for exactly the strings that the
// events carry as nodes.
const QString kVCardNode = QStringLiteral("urn:xmpp:vcard4");
const QString kCardsNode = QStringLiteral("urn:example:cards");
const QString kMoodNode = QStringLiteral("http://jabber.org/protocol/mood");
const QString kEmptyNode = QStringLiteral("urn:example:empty");
const QString kBareNode = QStringLiteral("urn:example:bare");

// Everything emitted under the given names, in order.
class Recorder {
public:
    // The handlers capture this, so a recorder must stay at its address and live until the last
    // emit. Events under names that were not passed in go unnoticed.
    Recorder(Eventius &events, const std::vector<QString> &names) {
        for (const QString &name : names) {
            events.on(name, [this, name](const std::any &data) {
                // The any_cast needs the emitted data to hold exactly a StanzaPtr; a pointer to a
                // derived type, such as a shared_ptr to VCard4, would throw std::bad_any_cast.
                received.emplace_back(name, std::any_cast<StanzaPtr>(data));
            });
        }
    }
    std::vector<std::pair<QString, StanzaPtr>> received;
};

StanzaPtr card(const QString &fullName) {
    auto vcard = std::make_shared<VCard4>();
    vcard->fullName = fullName;
    return vcard;
}

PubSubItem itemWith(StanzaPtr stanza) {
    PubSubItem item;
    item.stanza = std::move(stanza);
    return item;
}

// The event is copied into a new shared object, but the stanza pointers inside it still refer to
// the same cards, so tests can compare payloads by pointer.
Message messageWith(const PubSubEvent &event) {
    Message message;
    message.payloads.push_back(std::make_shared<PubSubEvent>(event));
    return message;
}

const std::vector<QString> kAllNodes{kVCardNode, kCardsNode, kMoodNode, kEmptyNode, kBareNode};

TEST(PubSub, EmitsTheLastPayloadOfEachNode) {
    const StanzaPtr older = card(QStringLiteral("Juliet"));
    const StanzaPtr newer = card(QStringLiteral("Juliet Capulet"));
    const StanzaPtr other = card(QStringLiteral("Romeo Montague"));

    PubSubEvent event;
    event.items.emplace_back(kVCardNode, std::vector{itemWith(older), itemWith(newer)});
    PubSubItem moodOnly;
    // The mood sits in its own field and stanza stays null, so this node emits nothing although
    // its item has content.
    moodOnly.mood.emplace();
    moodOnly.mood->value = QStringLiteral("happy");
    event.items.emplace_back(kMoodNode, std::vector{moodOnly});
    // A node without items has no last item to look at; it has to be passed over quietly.
    event.items.emplace_back(kEmptyNode, std::vector<PubSubItem>{});
    // The last item decides, even when it carries nothing.
    event.items.emplace_back(kBareNode, std::vector{itemWith(other), PubSubItem{}});
    // Placed after the three silent nodes, so its event also proves that they do not end the loop.
    event.items.emplace_back(kCardsNode, std::vector{itemWith(other)});
    // Retracts and deletes must not emit. The retract reuses the vCard node, where an extra event
    // would show up as a second entry in the recorder.
    event.retracts.emplace_back(kVCardNode, std::vector<vexal::PubSubRetract>(1));
    event.deletes.emplace_back(QStringLiteral("delete"));

    Eventius events;
    Recorder recorder(events, kAllNodes);
    PubSub::deliver(messageWith(event), events);

    // Comparing shared pointers compares addresses, so the payload has to be the very object
    // "newer", not a card with equal content. The order follows the event: vCard node first, cards
    // node last.
    const std::vector<std::pair<QString, StanzaPtr>> expected{{kVCardNode, newer}, {kCardsNode, other}};
    EXPECT_EQ(recorder.received, expected);
}

TEST(PubSub, UsesOnlyTheFirstEventOfAMessage) {
    PubSubEvent first;
    first.items.emplace_back(kVCardNode, std::vector{itemWith(card(QStringLiteral("first")))});
    PubSubEvent second;
    second.items.emplace_back(kCardsNode, std::vector{itemWith(card(QStringLiteral("second")))});
    Message message = messageWith(first);
    // Payloads keep their order, so "first" comes before "second" in the message, and the second
    // event uses a different node to make a stray delivery visible.
    message.payloads.push_back(std::make_shared<PubSubEvent>(second));

    Eventius events;
    Recorder recorder(events, kAllNodes);
    PubSub::deliver(message, events);
    // A message without any event is accepted and emits nothing; the single entry checked below
    // covers both calls.
    PubSub::deliver(Message(QStringLiteral("no event here")), events);

    ASSERT_EQ(recorder.received.size(), 1u);
    EXPECT_EQ(recorder.received[0].first, kVCardNode);
}

// A transport that only needs to exist: routing a message sends nothing.
class SilentTransport : public vexal::PacketTransport {
public:
    void send(vexal::PacketPtr) override { ++sent; }
    void schedule(const QString &, std::function<void()>, int) override {}
    void cancelSchedule(const QString &) override {}
    int sent = 0;
};

class PubSubRouting : public ::testing::Test {
protected:
    // Router::instance() is shared between tests, so a handler left behind would still be
    // registered for the next one, while the Eventius it was set up with is local to the test
    // body. TearDown also runs when an ASSERT ends the body early.
    void TearDown() override { vexal::Router::instance().removeHandler(PubSub::handlerName()); }
};

TEST_F(PubSubRouting, TakesMessagesWhoseFirstChildIsAnEventWithItems) {
    Eventius events;
    Recorder recorder(events, kAllNodes);
    // Registration has to precede route, since the router hands the message to handlers it already
    // knows.
    PubSub::initialize(events);
    const auto names = vexal::Router::instance().handlerNames();
    EXPECT_NE(std::find(names.begin(), names.end(), QStringLiteral("PubSub Event items")), names.end());

    const StanzaPtr payload = card(QStringLiteral("Juliet"));
    PubSubEvent event;
    event.items.emplace_back(kVCardNode, std::vector{itemWith(payload)});
    SilentTransport transport;
    vexal::Router::instance().route(std::make_shared<Message>(messageWith(event)), transport);

    // A chat message that also carries an event is not a PEP notification.
    auto chat = std::make_shared<Message>(messageWith(event));
    // Both messages carry the same event; the body alone makes the difference. Had the chat
    // message been taken as well, the recorder would hold two entries instead of one.
    chat->body = QStringLiteral("hello");
    vexal::Router::instance().route(chat, transport);

    const std::vector<std::pair<QString, StanzaPtr>> expected{{kVCardNode, payload}};
    EXPECT_EQ(recorder.received, expected);
    EXPECT_EQ(transport.sent, 0);
}

TEST(PubSub, IgnoresAnEventItCouldNotRead) {
    const Message message = Message::fromXml(parseXml(uR"(
        <message from="juliet@capulet.lit" to="romeo@montague.lit/orchard" type="headline" id="foo">
          <event xmlns="http://jabber.org/protocol/pubsub#event">
            <items node="urn:xmpp:openpgp:public-keys:0">
              <item id="current"><public-keys xmlns="urn:xmpp:openpgp:0">mQINBF...</public-keys></item>
            </items>
          </event>
        </message>)"));
    // The event failed to read because of its item, yet the message itself survives: there is no
    // typed payload, and the element is kept generically in extensions.
    EXPECT_TRUE(message.get<PubSubEvent>().empty());
    ASSERT_EQ(message.extensions.size(), 1u);
    EXPECT_EQ(message.extensions[0].name, "event");

    Eventius events;
    // This node is not in kAllNodes, so the recorder is given its name explicitly. With the usual
    // list, the empty result below would prove nothing.
    Recorder recorder(events, {QStringLiteral("urn:xmpp:openpgp:public-keys:0")});
    PubSub::deliver(message, events);
    EXPECT_TRUE(recorder.received.empty());
}

TEST(PubSub, DeliversAReceivedVCardNotification) {
    const Message message = Message::fromXml(parseXml(uR"(
        <message from="juliet@capulet.lit" to="romeo@montague.lit/orchard" type="headline" id="vc1">
          <event xmlns="http://jabber.org/protocol/pubsub#event">
            <items node="urn:xmpp:vcard4">
              <item id="current">
                <vcard xmlns="urn:ietf:params:xml:ns:vcard-4.0"><fn><text>Juliet Capulet</text></fn></vcard>
              </item>
            </items>
          </event>
        </message>)"));

    Eventius events;
    Recorder recorder(events, kAllNodes);
    PubSub::deliver(message, events);

    ASSERT_EQ(recorder.received.size(), 1u);
    EXPECT_EQ(recorder.received[0].first, kVCardNode);
    // The event data is typed as the general StanzaPtr; the cast yields null if the item was read
    // as anything other than a VCard4, hence the check before it is used.
    const auto vcard = std::dynamic_pointer_cast<VCard4>(recorder.received[0].second);
    ASSERT_NE(vcard, nullptr);
    EXPECT_EQ(vcard->fullName, "Juliet Capulet");
}

} // namespace
