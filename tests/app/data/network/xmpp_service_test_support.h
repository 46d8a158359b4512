/*
 * Test doubles that let the XMPP service run without a network, real encryption or real waiting.
 * ScriptedXmppServer answers what the client sends through its ScriptedPeer and keeps the stanzas
 * for later checks, FakeMessageCrypto wraps plaintext in a readable envelope, and ManualTimers
 * holds callbacks until the test fires them. The three do not know one another: a test sets their
 * public fields to choose the behaviour and reads them back in its assertions. ManualTimers and
 * ScriptedXmppServer hand out objects that point back at them, so both must outlive those objects.
 */
#pragma once

#include "data/local/chat_address.h"
#include "data/local/chat_database.h"
#include "data/local/in_memory_secure_store.h"
#include "data/network/message_crypto.h"
#include "data/network/service_timer.h"
#include "data/network/xmpp_service.h"
#include "vexal/async/completion.h"
#include "scripted_native_link.h"
#include "run_task.h"

#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <chrono>
#include <memory>
#include <vector>

namespace ostrel::testing {

// Encryption without the native library: by default "not available"; tests
// switch it on and hand out keys.
class FakeMessageCrypto : public MessageCrypto {
public:
    bool available = false;
    bool privateKey = false;
    bool failEncrypt = false;
    std::optional<QString> recovery;
    QString escrow = QStringLiteral("BLOB");
    QHash<QString, QString> peerKeys;
    std::function<void(const QString &)> backupListener;
    int initializeCalls = 0;
    // Decrypting a ciphertext that contains this waits until releaseHeld completes.
    QString holdDecryptionOf;
    vexal::Completion<std::monostate> releaseHeld;

    bool isAvailable() const override { return available; }
    bool hasPrivateKey() const override { return privateKey; }
    // Present even while privateKey is false, so a public key here does not imply that
    // hasPrivateKey() is true.
    std::optional<QString> publicKey() const override { return QStringLiteral("PUB"); }
    std::optional<QString> recoveryCode() const override { return recovery; }
    bool hasPeerKey(const QString &jid) const override { return peerKeys.contains(jid); }
    void registerPeerKey(const QString &jid, const QString &key) override { peerKeys.insert(jid, key); }
    QCoro::Task<> preloadPeerKeys() override { co_return; }
    QCoro::Task<bool> hasLocalKey(QString) override { co_return privateKey; }
    QCoro::Task<bool> ensureKey(QString, QString) override { co_return false; }
    // Only counts the call: privateKey stays as the test set it and the key directory is not
    // touched. A test that needs a private key afterwards sets the field itself.
    QCoro::Task<> initializeOwnKey(QString, QString, std::optional<QString>, KeyDirectory &) override {
        ++initializeCalls;
        co_return;
    }
    QCoro::Task<QString> escrowBlob() override { co_return QString(escrow); } // a copy: GCC 12 moves a member named by co_return
    QCoro::Task<QString> encryptTo(QString jid, QString plaintext) override {
        if (failEncrypt)
            throw std::runtime_error("encryption broke");
        co_return QStringLiteral("ENC[") + jid + u':' + plaintext + u']';
    }
    // "ENC[signer:plain]" decrypts to plain when the signer matches.
    QCoro::Task<std::optional<QString>> decryptFrom(QString ciphertext, QString signer) override {
        // The empty check matters because every string contains the empty string; without it each
        // decryption would wait by default.
        if (!holdDecryptionOf.isEmpty() && ciphertext.contains(holdDecryptionOf)) {
            // Awaits a local copy, so assigning a new completion to releaseHeld does not change
            // what a call already waiting is waiting for.
            const auto release = releaseHeld;
            co_await release;
        }
        const QString prefix = QStringLiteral("ENC[") + signer + u':';
        // A wrong signer and text that is no envelope at all give the same empty result; neither
        // throws.
        if (!ciphertext.startsWith(prefix) || !ciphertext.endsWith(u']'))
            co_return std::nullopt;
        co_return ciphertext.mid(prefix.size(), ciphertext.size() - prefix.size() - 1);
    }
    // Stores the listener without calling it; the test invokes backupListener to simulate a
    // backup. Until one is set the function is empty, and calling it would throw
    // std::bad_function_call.
    void setKeyBackupListener(std::function<void(const QString &)> listener) override {
        backupListener = std::move(listener);
    }
};

// Timers the test fires by hand; records every delay asked for.
class ManualTimers {
public:
    // Shared by the timer that started it and the entries list, so a cancel through the timer is
    // seen by fireLatest(), and the record survives the timer.
    struct Entry {
        std::chrono::milliseconds delay{0};
        std::function<void()> callback;
        bool active = false;
    };

    ServiceTimerFactory factory() {
        return [this]() -> std::unique_ptr<ServiceTimer> { return std::make_unique<Timer>(*this); };
    }

    // One element per start(), in call order, including timers later cancelled or restarted.
    std::vector<std::chrono::milliseconds> delays;
    std::vector<std::shared_ptr<Entry>> entries;

    // Fires the newest active timer; false when there is none.
    bool fireLatest() {
        // Newest means started last, not shortest delay; the delay is recorded but plays no part
        // in the choice.
        for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
            if ((*it)->active) {
                (*it)->active = false;
                // The entry is already inactive and the loop returns right after the call, because
                // the callback may start a timer. That appends to entries, which can invalidate
                // the iterator.
                auto callback = (*it)->callback;
                callback();
                return true;
            }
        }
        return false;
    }
    int activeCount() const {
        return static_cast<int>(std::count_if(entries.begin(), entries.end(), [](const auto &e) { return e->active; }));
    }

private:
    class Timer : public ServiceTimer {
    public:
        explicit Timer(ManualTimers &owner) : owner_(owner) {}
        ~Timer() override { cancel(); }
        // Restarting replaces the pending run. Starting one timer with 5 s and then 1 s leaves two
        // delays and two entries, but an activeCount() of 1.
        void start(std::chrono::milliseconds delay, std::function<void()> callback) override {
            cancel();
            entry_ = std::make_shared<Entry>(Entry{delay, std::move(callback), true});
            owner_.delays.push_back(delay);
            owner_.entries.push_back(entry_);
        }
        void cancel() override {
            if (entry_)
                entry_->active = false;
        }

    private:
        ManualTimers &owner_;
        std::shared_ptr<Entry> entry_;
    };
};

// A tiny server behind the scripted link: PLAIN sign-in, bind, and answers
// to the requests the service makes (carbons, archive queries, PEP fetches);
// on request stream management (enabling only, never resuming) and an
// answer to the client's stream close.
class ScriptedXmppServer {
public:
    ScriptedXmppServer() : peer(std::make_shared<ScriptedPeer>()) {
        // The handler captures this, so the server must stay at the same address for as long as
        // the peer can deliver text.
        peer->onReceive = [this](const QString &text) { receive(text); };
    }

    std::shared_ptr<ScriptedPeer> peer;
    QString password = QStringLiteral("secret");
    // Answers to IQs by a fragment of the request (its namespace, say); the
    // answer gets the request's id through "%ID%".
    QHash<QString, QString> iqAnswers;
    std::vector<QString> stanzas; // every message/presence/iq the client sent after sign-in
    // Offers stream management after sign-in; "enable" is granted with this
    // stream id, every "resume" refused (and counted).
    bool streamManagement = false;
    QString streamId = QStringLiteral("sm-stream-1");
    int resumeRequests = 0;
    // Answers the client's stream close with its own.
    bool answersClose = true;

    std::vector<QString> sentContaining(const QString &fragment) const {
        std::vector<QString> out;
        for (const auto &text : stanzas)
            if (text.contains(fragment))
                out.push_back(text);
        return out;
    }

    // Returns the first quoted id value, or an empty string if there is none. A request's own id
    // must therefore come before any other attribute whose name ends in "id".
    static QString idOf(const QString &text) {
        static const QRegularExpression id(QStringLiteral("id=['\"]([^'\"]+)['\"]"));
        return id.match(text).captured(1);
    }

private:
    void receive(const QString &text) {
        if (text.startsWith(u"<open")) {
            peer->push(QStringLiteral("<open xmlns='urn:ietf:params:xml:ns:xmpp-framing' from='example.org' id='s1' version='1.0'/>"));
            QString features = QStringLiteral("<stream:features xmlns:stream='http://etherx.jabber.org/streams'>");
            // The client opens the stream twice: the first open is offered PLAIN, the one after a
            // successful sign-in is offered bind.
            features += authenticated_ ? QStringLiteral("<bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'/>")
                                       : QStringLiteral("<mechanisms xmlns='urn:ietf:params:xml:ns:xmpp-sasl'>"
                                                        "<mechanism>PLAIN</mechanism></mechanisms>");
            if (authenticated_ && streamManagement)
                features += QStringLiteral("<sm xmlns='urn:xmpp:sm:3'/>");
            peer->push(features + QStringLiteral("</stream:features>"));
        } else if (text.startsWith(u"<auth")) {
            // PLAIN joins an empty authorization identity, the user name and the password with
            // zero bytes. The length 4 is given explicitly because the literal starts with a zero
            // byte, where a C string would end.
            const QString expected = QString::fromLatin1(QByteArray("\0me\0", 4).append(password.toUtf8()).toBase64());
            // Matching the surrounding angle brackets compares the whole element text, so a longer
            // credential that merely contains the expected one is refused.
            if (text.contains(u'>' + expected + u'<')) {
                authenticated_ = true;
                peer->push(QStringLiteral("<success xmlns='urn:ietf:params:xml:ns:xmpp-sasl'/>"));
            } else {
                peer->push(QStringLiteral("<failure xmlns='urn:ietf:params:xml:ns:xmpp-sasl'><not-authorized/></failure>"));
            }
        } else if (text.startsWith(u"<iq") && text.contains(u"xmpp-bind")) {
            // Handled ahead of the general stanza branch, so the bind request is neither recorded
            // in stanzas nor looked up in iqAnswers.
            peer->push(QStringLiteral("<iq type='result' id='%1'><bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'>"
                                      "<jid>me@example.org/desk</jid></bind></iq>")
                           .arg(idOf(text)));
        } else if (text.startsWith(u"<enable ") && text.contains(u"urn:xmpp:sm:3")) {
            peer->push(QStringLiteral("<enabled xmlns='urn:xmpp:sm:3' id='%1' resume='true'/>").arg(streamId));
        } else if (text.startsWith(u"<resume ") && text.contains(u"urn:xmpp:sm:3")) {
            ++resumeRequests;
            peer->push(QStringLiteral("<failed xmlns='urn:xmpp:sm:3'>"
                                      "<item-not-found xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/></failed>"));
        } else if (text.startsWith(u"<close ") && text.contains(u"urn:ietf:params:xml:ns:xmpp-framing")) {
            if (answersClose)
                peer->push(QStringLiteral("<close xmlns='urn:ietf:params:xml:ns:xmpp-framing'/>"));
        } else if (text.startsWith(u"<message") || text.startsWith(u"<presence") || text.startsWith(u"<iq")) {
            stanzas.push_back(text);
            if (text.startsWith(u"<iq")) {
                // The first matching fragment wins and QHash has no fixed order, so a request
                // should match only one key. An IQ that matches none is recorded but gets no
                // answer.
                for (auto it = iqAnswers.cbegin(); it != iqAnswers.cend(); ++it) {
                    if (text.contains(it.key())) {
                        // replace() edits in place, so it works on a copy and the template keeps
                        // its "%ID%" for the next request.
                        QString answer = it.value();
                        peer->push(answer.replace(QStringLiteral("%ID%"), idOf(text)));
                        return;
                    }
                }
            }
        }
    }

    bool authenticated_ = false;
};

} // namespace ostrel::testing
