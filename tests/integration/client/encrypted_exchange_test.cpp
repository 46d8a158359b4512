#include "encrypted_account.h"

#include "vexal/client/vexal.h"
#include "vexal/jid/jabber_id.h"
#include "vexal/stanza/message.h"
#include "vexal/stanza/presence.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using namespace std::chrono_literals;
using testing::EncryptedDevice;
using testing::runTask;
using testing::TestServer;
using testing::waitUntil;

// A bare library client on another resource of an account: sees the
// stanzas exactly as the server delivers them.
class WireObserver {
public:
    WireObserver(const QString &bareJid, const QString &folder)
        : client_(std::make_unique<vexal::Vexal>(TestServer::address(), folder, bareJid + QStringLiteral("/wire"),
                                                 nullptr, QString::fromUtf8(EncryptedDevice::kPassword))) {
        client_->addEventHandler(QStringLiteral("streamNegotiated"), [this](const std::any &) { ready_ = true; });
        client_->addEventHandler(QStringLiteral("message"), [this](const std::any &data) {
            messages.append(std::any_cast<std::shared_ptr<vexal::Message>>(data)->toXmlString());
        });
        client_->connect();
        waitUntil([this] { return ready_; }, 20s);
        client_->send(std::make_shared<vexal::Presence>()); // available: messages to the bare JID come here too
    }
    ~WireObserver() { runTask(client_->disconnect(), 15s); }

    void goOffline() {
        auto presence = std::make_shared<vexal::Presence>();
        presence->type = QStringLiteral("unavailable");
        client_->send(presence);
    }

    QStringList messages;

private:
    std::unique_ptr<vexal::Vexal> client_;
    bool ready_ = false;
};

class EncryptedExchangeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        qputenv("VEXAL_TEST_NATIVE", "1");
        qputenv("VEXAL_TEST_PGP", "1");
        qputenv("SSL_CERT_FILE", TestServer::caFile().toUtf8());
    }
};

bool anyContains(const QStringList &texts, const QString &fragment) {
    return std::any_of(texts.cbegin(), texts.cend(), [&](const QString &text) { return text.contains(fragment); });
}

TEST_F(EncryptedExchangeTest, MessagesTravelEncryptedAndReceiptsMarkersCorrectionsAndRetractionsArrive) {
    EncryptedDevice alice(EncryptedDevice::newAccount(QStringLiteral("alice")));
    EncryptedDevice bob(EncryptedDevice::newAccount(QStringLiteral("bob")));
    alice.signIn();
    bob.signIn();
    QTemporaryDir wireFolder;
    WireObserver wire(bob.bareJid, wireFolder.path());

    const QString text = QStringLiteral("the meeting moved to 8 — встреча в 8");
    const ChatMessage sent = runTask(alice.service->sendMessage(bob.bareJid, text), 30s);
    waitUntil([&] { return bob.messagesWith(alice.bareJid).size() == 1; }, 30s);
    const ChatMessage received = bob.messagesWith(alice.bareJid).front();
    EXPECT_EQ(received.body, text);
    EXPECT_FALSE(received.isOutgoing);

    // What the server delivered carries the text only inside the encrypted element.
    waitUntil([&] { return anyContains(wire.messages, QStringLiteral("urn:xmpp:openpgp:0")); }, 20s);
    EXPECT_FALSE(anyContains(wire.messages, QStringLiteral("the meeting moved")));
    EXPECT_FALSE(anyContains(wire.messages, QStringLiteral("встреча")));

    // The receipt takes alice's copy to 1, the displayed marker to 2.
    waitUntil([&] { return alice.stored(sent.localId)->deliveryStatus >= ChatMessage::kDelivered; }, 20s);
    bob.service->markRead(alice.bareJid, received.localId);
    waitUntil([&] { return alice.stored(sent.localId)->deliveryStatus == ChatMessage::kDisplayed; }, 20s);

    // A reply keeps its reference; a correction changes only its target.
    const QString reference = received.stanzaId.value_or(received.localId);
    const ChatMessage reply =
        runTask(alice.service->sendMessage(bob.bareJid, QStringLiteral("and bring the slides"), std::nullopt,
                                           std::nullopt, reference),
                30s);
    waitUntil([&] { return bob.messagesWith(alice.bareJid).size() == 2; }, 30s);
    EXPECT_EQ(bob.messagesWith(alice.bareJid).front().replyToStanzaId, reference);

    runTask(alice.service->editMessage(bob.bareJid, QStringLiteral("the meeting moved to 9"), sent.localId,
                                       sent.localId),
            30s);
    waitUntil([&] { return bob.messagesWith(alice.bareJid).back().body == u"the meeting moved to 9"; }, 30s);
    const auto afterEdit = bob.messagesWith(alice.bareJid);
    EXPECT_TRUE(afterEdit.back().isEdited);
    EXPECT_EQ(afterEdit.front().body, u"and bring the slides");

    // A retraction hides only the retracted message.
    runTask(alice.service->deleteMessage(bob.bareJid, *alice.stored(reply.localId)), 30s);
    waitUntil([&] { return bob.messagesWith(alice.bareJid).size() == 1; }, 30s);
    EXPECT_EQ(bob.messagesWith(alice.bareJid).front().body, u"the meeting moved to 9");
    EXPECT_FALSE(anyContains(wire.messages, QStringLiteral("bring the slides")));
}

TEST_F(EncryptedExchangeTest, KeysFollowTheAccountToANewDeviceWhichReadsCarbonsAndHistory) {
    const QString aliceJid = EncryptedDevice::newAccount(QStringLiteral("alice"));
    const QString bobJid = EncryptedDevice::newAccount(QStringLiteral("bob"));
    {
        // Bob's key is published once; he then stays offline.
        EncryptedDevice bob(bobJid);
        bob.signIn();
    }
    EncryptedDevice desk(aliceJid);
    desk.signIn();
    waitUntil([&] { return desk.count(XmppEventType::keyBackupRequired) >= 1; }, 20s);
    const auto backup = std::find_if(desk.states.begin(), desk.states.end(), [](const XmppEvent &event) {
        return event.type == XmppEventType::keyBackupRequired;
    });
    ASSERT_NE(backup, desk.states.end());
    const QString recoveryCode = backup->body.value_or(QString());
    ASSERT_FALSE(recoveryCode.isEmpty());

    // The second device restores the same key with the code and shows nothing.
    EncryptedDevice laptop(aliceJid, recoveryCode);
    laptop.signIn();
    EXPECT_EQ(laptop.pgp->fingerprint(), desk.pgp->fingerprint());
    EXPECT_EQ(laptop.count(XmppEventType::keyBackupRequired), 0);
    EXPECT_EQ(desk.count(XmppEventType::keyBackupRequired), 1);

    // Sent while bob is offline: the laptop gets the carbon copy and reads it.
    const QString text = QStringLiteral("sent while you were away");
    const ChatMessage sent = runTask(desk.service->sendMessage(bobJid, text), 30s);
    waitUntil([&] { return laptop.stored(sent.localId).has_value(); }, 30s);
    EXPECT_EQ(laptop.stored(sent.localId)->body, text);
    EXPECT_TRUE(laptop.stored(sent.localId)->isOutgoing);

    // Bob signs in again and finds it through the archive, once, however often he syncs.
    EncryptedDevice bob(bobJid);
    bob.signIn();
    waitUntil([&] { return !bob.messagesWith(aliceJid).isEmpty(); }, 30s);
    runTask(bob.service->requestHistory(aliceJid), 30s);
    runTask(bob.service->requestHistory(), 30s);
    const auto history = bob.messagesWith(aliceJid);
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history.front().body, text);
}

TEST_F(EncryptedExchangeTest, PresenceStatusesAndAttachmentsReachTheOtherSide) {
    EncryptedDevice alice(EncryptedDevice::newAccount(QStringLiteral("alice")));
    EncryptedDevice bob(EncryptedDevice::newAccount(QStringLiteral("bob")));
    alice.signIn();
    bob.signIn();

    // A conversation first: only then are subscription requests approved.
    runTask(alice.service->sendMessage(bob.bareJid, QStringLiteral("hi")), 30s);
    waitUntil([&] { return !bob.messagesWith(alice.bareJid).isEmpty(); }, 30s);
    bob.service->subscribePresence(alice.bareJid);
    waitUntil([&] { return alice.count(XmppEventType::subscriptionGranted) >= 1; }, 20s);

    alice.service->broadcastStatus(QStringLiteral("dnd"), QStringLiteral("occupied"), QStringLiteral("in a meeting"),
                                   false, QStringLiteral("slides"), QStringLiteral("status_014"));
    const auto session = [&] { return runTask(bob.db->getSession(alice.bareJid)); };
    waitUntil([&] { return session() && session()->xstatusId == u"status_014"; }, 20s);
    EXPECT_TRUE(session()->isOnline);
    EXPECT_EQ(session()->standardId, u"occupied");
    EXPECT_EQ(session()->xstatusDesc, u"slides");

    // An attachment goes through the server's upload service.
    const QByteArray picture(2048, 'p');
    const ChatMessage media = runTask(alice.service->sendMedia(bob.bareJid, picture, QStringLiteral("plan.png"),
                                                               QString(), QStringLiteral("image/png")),
                                      30s);
    waitUntil([&] {
        const auto messages = bob.messagesWith(alice.bareJid);
        return !messages.isEmpty() && messages.front().attachmentUrl.has_value();
    }, 30s);
    const auto attachment = bob.messagesWith(alice.bareJid).front();
    EXPECT_TRUE(attachment.attachmentUrl->startsWith(QStringLiteral("https://%1/").arg(TestServer::address(QStringLiteral("upload.localhost"))))) << attachment.attachmentUrl->toStdString();
    EXPECT_EQ(attachment.attachmentMime, u"image/png");
    EXPECT_EQ(alice.stored(media.localId)->attachmentUrl, attachment.attachmentUrl);

    // Going offline clears what bob shows of alice. Signing out leaves the
    // session resumable on the server, which keeps alice online for bob for
    // minutes; an explicit unavailable presence is what clears it at once.
    QTemporaryDir wireFolder;
    WireObserver aliceElsewhere(alice.bareJid, wireFolder.path());
    aliceElsewhere.goOffline();
    waitUntil([&] { return !session()->isOnline; }, 20s);
    EXPECT_FALSE(session()->xstatusId.has_value());
    EXPECT_FALSE(session()->standardId.has_value());
}

} // namespace
} // namespace ostrel
