// Request/response IQs: the raw exchange, key items (PEP), directory search,
// push registration and HTTP upload.
#include "data/network/xmpp_service.h"

#include "data/local/chat_database.h"
#include "data/network/iq_answer_origin.h"
#include "data/network/message_crypto.h"
#include "data/network/push_registration.h"
#include "data/network/outgoing_stanzas.h"
#include "data/network/xml_lookup.h"
#include "data/network/xmpp_jid.h"
#include "data/network/xmpp_namespaces.h"
#include "vexal/client/vexal.h"
#include "vexal/handler/router.h"
#include "vexal/log/log.h"
#include "vexal/stanza/attributes.h"
#include "vexal/stanza/iq.h"
#include "vexal/transport/transport.h"

#include <QDateTime>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QSslCertificate>
#include <QTimer>
#include <QUuid>

namespace ostrel {

namespace {

// Used by both kinds of exchange: as a timer in _sendRawIq and as a plain number of seconds in
// _sendIq.
constexpr auto kIqTimeout = std::chrono::seconds(8);
const QString kPublicKeysNode = QStringLiteral("urn:xmpp:openpgp:public-keys:0");
// _publishPepNode compares against this name to choose the access model and to decide whether a
// retry is allowed.
const QString kSecretKeysNode = QStringLiteral("urn:xmpp:openpgp:secret-keys:0");

QString freshId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

QString attr(const QString &name, const QString &value) {
    return u' ' + name + QStringLiteral("=\"") + escapeXmlAttribute(value) + u'"';
}

// pubsub/items looked up in the PEP namespace, the pubsub namespace, then any.
const vexal::XmlElement *findLoosely(const vexal::XmlElement &parent, QStringView name) {
    if (const auto *found = findChild(parent, name, ns::pep))
        return found;
    if (const auto *found = findChild(parent, name, ns::pubsub))
        return found;
    return findChild(parent, name);
}

// The lambda in _searchIqSender is not a coroutine itself, so it needs a finished task to return
// when there is nobody left to send.
QCoro::Task<std::optional<vexal::XmlElement>> noAnswer() { co_return std::nullopt; }

} // namespace

// Sends the text as it stands and waits for the stanza with the same id. The result is empty
// without a client, on a failed send, after eight seconds or when the answer is not an iq. An iq
// of type error is returned like any other, so callers must look at the type. After the first
// suspension only locals are used, so the wait can end after the service is gone.
QCoro::Task<std::optional<vexal::XmlElement>> XmppService::_sendRawIq(QString xml, QString id, std::optional<QString> to) {
    if (!client_)
        co_return std::nullopt;
    const QString name = QStringLiteral("rawiq-") + id;
    vexal::Completion<std::optional<vexal::XmlElement>> answer;
    vexal::Transport *transport = &client_->transport();
    const QString own = ownBareJid_;
    vexal::Handler handler(name, [answer, name, to, own, transport](const vexal::PacketPtr &packet) mutable {
        const auto *stanza = dynamic_cast<const vexal::Attributes *>(packet.get());
        const std::optional<QString> from = stanza && stanza->from ? std::optional(stanza->from->full()) : std::nullopt;
        // An answer from the wrong sender is skipped, but the handler stays, so the real answer
        // can still arrive until the timeout.
        if (!isAnswerFromAddressee(to, from, own)) {
            vexal::Log::current().warning(QStringLiteral("Ignoring answer to IQ %1 from unexpected sender").arg(name));
            return;
        }
        // Removed before completing, so a second stanza with this id cannot complete the answer
        // again.
        vexal::Router::instance().removeHandler(name, transport);
        if (packet->name() == u"iq")
            answer.complete(packet->toXml());
        else
            answer.complete(std::nullopt);
    });
    handler.id(id).owner(transport);
    // Registered before sending, so that even an immediate answer finds its handler.
    vexal::Router::instance().addHandler(std::move(handler));
    // The timer is not cancelled when an answer comes. It fires anyway and finds the answer
    // completed.
    QTimer::singleShot(kIqTimeout, [answer, name, transport]() mutable {
        if (answer.isCompleted())
            return;
        // Only compares the owner pointer, so it is safe after the transport is gone.
        vexal::Router::instance().removeHandler(name, transport);
        answer.complete(std::nullopt);
    });
    try {
        transport->sendRaw(xml);
    } catch (...) {
        vexal::Router::instance().removeHandler(name, transport);
        // Completing here lets the wait below end at once instead of after the timeout.
        answer.complete(std::nullopt);
    }
    co_return co_await answer;
}

// The id and the addressee stay unnamed because both are already in the XML, which is parsed into
// an IQ. Whatever parsing or sending throws becomes an empty result with a debug line, so callers
// handle one kind of failure.
QCoro::Task<std::optional<vexal::XmlElement>> XmppService::_sendIq(QString xml, QString, std::optional<QString>) {
    if (!client_)
        co_return std::nullopt;
    try {
        auto iq = std::make_shared<vexal::IQ>(vexal::IQ::fromString(xml));
        auto sending = vexal::IQ::send(iq, client_->transport(), {}, {}, static_cast<int>(kIqTimeout.count()));
        const vexal::IQ answer = co_await std::move(sending);
        co_return answer.toXml();
    } catch (const std::exception &error) {
        vexal::Log::current().debug(QStringLiteral("[iq] ") + QString::fromUtf8(error.what()));
        co_return std::nullopt;
    }
}

// Returns the first text that is not empty. Within an item, the named element in the OpenPGP
// namespace comes first, then the same name in any namespace, then the text of the whole item. An
// empty item followed by one whose public-keys element holds K yields K.
std::optional<QString> XmppService::pepItemText(const vexal::XmlElement &response, const QString &elementName) {
    const vexal::XmlElement *pubsub = findLoosely(response, u"pubsub");
    const vexal::XmlElement *items = pubsub ? findLoosely(*pubsub, u"items") : nullptr;
    if (!items)
        return std::nullopt;
    for (const vexal::XmlElement *item : items->childElementRange()) {
        if (item->localName() != u"item")
            continue;
        const vexal::XmlElement *payload = findChild(*item, elementName, ns::openpgp);
        if (!payload)
            payload = findChild(*item, elementName);
        if (payload && !payload->innerText().isEmpty())
            return payload->innerText();
        if (!item->innerText().isEmpty())
            return item->innerText();
    }
    return std::nullopt;
}

QCoro::Task<std::optional<QString>> XmppService::_fetchPepNodeText(QString jid, QString node, QString elementName) {
    const QString id = freshId();
    const QString xml = QStringLiteral("<iq") + attr(QStringLiteral("type"), QStringLiteral("get"))
        + attr(QStringLiteral("id"), id) + attr(QStringLiteral("to"), jid)
        + QStringLiteral("><pubsub xmlns=\"http://jabber.org/protocol/pubsub\"><items") + attr(QStringLiteral("node"), node)
        + QStringLiteral("/></pubsub></iq>");
    // The jid is passed along as the expected sender, so an answer from another address is
    // ignored.
    auto exchanging = _sendRawIq(xml, id, jid);
    const auto answer = co_await std::move(exchanging);
    if (!answer)
        co_return std::nullopt;
    // An error answer needs no check of its own: even if it repeats the request, its items element
    // holds no item, and the result is empty.
    co_return pepItemText(*answer, elementName);
}

namespace {

// XEP-0060 publish options that set the node's access model.
QString accessModelOptions(const QString &accessModel) {
    // The access model goes in unescaped, which is fine for the two fixed words that
    // _publishPepNode passes.
    return QStringLiteral("<publish-options><x xmlns=\"jabber:x:data\" type=\"submit\">"
                          "<field var=\"FORM_TYPE\" type=\"hidden\"><value>http://jabber.org/protocol/pubsub#publish-options</value></field>"
                          "<field var=\"pubsub#access_model\"><value>")
        + accessModel + QStringLiteral("</value></field></x></publish-options>");
}

} // namespace

// Publishes with an access model first and, for the public key alone, once more without. True
// means that the server answered with a result; a timeout counts as failure.
QCoro::Task<bool> XmppService::_publishPepNode(QString node, QString elementName, QString text) {
    // Only the account itself may read the escrow. Anyone may read the public
    // key: a contact must be able to encrypt before any presence subscription
    // exists, and servers default PEP nodes to subscribers only.
    const QString accessModel = node == kSecretKeysNode ? QStringLiteral("whitelist") : QStringLiteral("open");
    // The lambda refers to the parameters and locals of this coroutine. They live in its frame, so
    // it can be called again after a suspension.
    const auto publishXml = [&](const QString &id, bool withOptions) {
        // The item id is the same each time, so a new key replaces the old item instead of adding
        // another.
        QString xml = QStringLiteral("<iq") + attr(QStringLiteral("type"), QStringLiteral("set")) + attr(QStringLiteral("id"), id)
            + attr(QStringLiteral("to"), ownBareJid_) + QStringLiteral("><pubsub xmlns=\"http://jabber.org/protocol/pubsub\"><publish")
            + attr(QStringLiteral("node"), node) + QStringLiteral("><item id=\"current\"><") + elementName
            + QStringLiteral(" xmlns=\"urn:xmpp:openpgp:0\">") + escapeXmlText(text) + QStringLiteral("</") + elementName
            + QStringLiteral("></item></publish>");
        if (withOptions)
            xml += accessModelOptions(accessModel);
        return xml + QStringLiteral("</pubsub></iq>");
    };
    const QString id = freshId();
    auto exchanging = _sendRawIq(publishXml(id, true), id, ownBareJid_);
    const auto answer = co_await std::move(exchanging);
    if (answer && answer->attribute(u"type") == u"result")
        co_return true;
    // The escrow is not retried without options, because the node could then end up with an access
    // model wider than the account itself.
    if (node == kSecretKeysNode)
        co_return false;
    // A key node created earlier with another access model refuses options
    // that differ from its configuration; publishing without them still
    // updates the key for those who can read it.
    const QString retryId = freshId();
    // The retry has its own id, so a late answer to the first attempt cannot be taken for its
    // result.
    auto retrying = _sendRawIq(publishXml(retryId, false), retryId, ownBareJid_);
    const auto retried = co_await std::move(retrying);
    co_return retried && retried->attribute(u"type") == u"result";
}

// Publishes the public key and then the escrow of the secret key. True means that at least one was
// accepted, so it does not prove that contacts can fetch the public key.
QCoro::Task<bool> XmppService::publishOwnKey() {
    if (!pgp_.hasPrivateKey())
        co_return false;
    const std::weak_ptr<int> alive = lifetime_;
    bool ok = false;
    const QString publicKey = pgp_.publicKey().value_or(QString());
    if (!publicKey.isEmpty()) {
        auto publishing = _publishPepNode(kPublicKeysNode, QStringLiteral("public-keys"), publicKey);
        ok = co_await std::move(publishing);
    }
    // The token is checked after each wait that is followed by more work, since pgp_ and the
    // publishing calls need the living service.
    if (alive.expired())
        co_return ok;
    // Without a recovery code there is no escrow, and the result speaks for the public key alone.
    if (!pgp_.recoveryCode().value_or(QString()).isEmpty()) {
        try {
            auto escrowing = pgp_.escrowBlob();
            const QString blob = co_await std::move(escrowing);
            if (alive.expired())
                co_return ok;
            auto publishing = _publishPepNode(kSecretKeysNode, QStringLiteral("secret-keys"), blob);
            // The await stands on the left so that it is carried out even when ok is already true.
            // The right side keeps an earlier success if the escrow is refused.
            ok = (co_await std::move(publishing)) || ok;
        } catch (const std::exception &error) {
            // A failed escrow is only logged, and ok keeps the outcome of the public key.
            vexal::Log::current().warning(QStringLiteral("[openpgp] publish secret-keys escrow failed: ")
                                          + QString::fromUtf8(error.what()));
        }
    }
    co_return ok;
}

QCoro::Task<std::optional<QString>> XmppService::fetchOwnPublicBundle() {
    auto fetching = _fetchPepNodeText(ownBareJid_, kPublicKeysNode, QStringLiteral("public-keys"));
    co_return co_await std::move(fetching);
}

// Returns the escrow text as it was published; nothing is decrypted here.
QCoro::Task<std::optional<QString>> XmppService::fetchOwnSecretBundle() {
    auto fetching = _fetchPepNodeText(ownBareJid_, kSecretKeysNode, QStringLiteral("secret-keys"));
    co_return co_await std::move(fetching);
}

// Asks the server each time, without looking for a key already held; ensurePeerKey does that
// first. The own address is refused, as fetchOwnPublicBundle covers it.
QCoro::Task<std::optional<QString>> XmppService::fetchPeerPubkey(QString jid) {
    const QString peer = bare(jid);
    if (peer.isEmpty() || peer == ownBareJid_)
        co_return std::nullopt;
    const std::weak_ptr<int> alive = lifetime_;
    auto fetching = _fetchPepNodeText(peer, kPublicKeysNode, QStringLiteral("public-keys"));
    const auto text = co_await std::move(fetching);
    if (!text || alive.expired())
        co_return std::nullopt;
    // Registered before it is saved, so the key can be used while the database is still writing.
    // If registering throws, nothing is saved.
    pgp_.registerPeerKey(peer, *text);
    PeerKey key;
    key.jid = peer;
    key.publicKey = *text;
    key.lastFetchedAt = QDateTime::currentMSecsSinceEpoch();
    auto saving = database_.savePeerKey(key);
    co_await std::move(saving);
    co_return text;
}

// Makes sure that a key for the peer is loaded, with one fetch at a time per peer. When three
// messages from a new contact are parsed together, the first starts the fetch and the other two
// share its outcome. Without an own private key it gives up before asking.
QCoro::Task<bool> XmppService::ensurePeerKey(QString jid) {
    const QString peer = bare(jid);
    if (!pgp_.hasPrivateKey())
        co_return false;
    if (pgp_.hasPeerKey(peer))
        co_return true;
    if (const auto running = peerKeyFetches_.constFind(peer); running != peerKeyFetches_.constEnd()) {
        // Copied out of the map because the entry may be removed during the wait.
        const vexal::Completion<bool> shared = *running;
        co_return co_await shared;
    }
    vexal::Completion<bool> fetched;
    // Must be entered before the first suspension, or a second caller would start its own fetch.
    peerKeyFetches_.insert(peer, fetched);
    const std::weak_ptr<int> alive = lifetime_;
    // Holds the exception until the map entry is gone. It then goes to the waiting callers and to
    // the one that started the fetch.
    std::exception_ptr failure;
    bool found = false;
    try {
        auto fetching = fetchPeerPubkey(peer);
        found = (co_await std::move(fetching)).has_value();
    } catch (...) {
        failure = std::current_exception();
    }
    // Removed after success and failure alike, so a later call can try again. If the service is
    // gone, so is the map, but the local copy of the completion still reaches those who wait.
    if (!alive.expired())
        peerKeyFetches_.remove(peer);
    if (failure) {
        fetched.fail(failure);
        std::rethrow_exception(failure);
    }
    fetched.complete(found);
    co_return found;
}

QCoro::Task<QList<SearchResult>> XmppService::searchUsers(QString query) {
    const QString q = query.trimmed();
    // Counted after trimming, so a single letter between spaces yields an empty list without a
    // request.
    if (q.size() < 2 || !client_)
        co_return {};
    auto searching = directorySearch_.search(domainOfJid(ownBareJid_), q);
    co_return co_await std::move(searching);
}

DirectorySearch::SendIq XmppService::_searchIqSender() {
    // A search step may start after the service is gone.
    return [this, alive = std::weak_ptr<int>(lifetime_)](QString xml, QString id, QString to) {
        // A late search step is treated like a request that got no answer.
        if (alive.expired())
            return noAnswer();
        return _sendIq(std::move(xml), std::move(id), std::move(to));
    };
}

// Sent without waiting for an answer. Without a client nothing is sent, and the token is not kept
// here for later.
void XmppService::registerPushToken(const QString &token, bool sandbox) {
    if (client_)
        _sendRaw(registerIq(freshId(), sandbox, token));
}

// Asks the upload service for a slot, puts the bytes there and returns the address for
// downloading. That address is handed out only after the put succeeded, so a failure at any step
// gives an empty result.
QCoro::Task<std::optional<QString>> XmppService::uploadFile(QByteArray bytes, QString fileName, QString mime) {
    try {
        const QString id = freshId();
        const QString xml = QStringLiteral("<iq") + attr(QStringLiteral("type"), QStringLiteral("get"))
            + attr(QStringLiteral("id"), id) + attr(QStringLiteral("to"), options_.uploadService)
            + QStringLiteral("><request xmlns=\"urn:xmpp:http:upload:0\"") + attr(QStringLiteral("filename"), fileName)
            + attr(QStringLiteral("size"), QString::number(bytes.size())) + attr(QStringLiteral("content-type"), mime)
            + QStringLiteral("/></iq>");
        auto sending = _sendIq(xml, id, options_.uploadService);
        const auto answer = co_await std::move(sending);
        // An error answer, such as one for a file that is too large, arrives as XML with another
        // type and must be told apart from a result.
        if (!answer || answer->attribute(u"type") != u"result")
            co_return std::nullopt;
        const vexal::XmlElement *slot = findChild(*answer, u"slot", ns::upload);
        if (!slot)
            co_return std::nullopt;
        const vexal::XmlElement *put = findChild(*slot, u"put");
        const vexal::XmlElement *get = findChild(*slot, u"get");
        const auto putUrl = attributeOf(put, u"url");
        const auto getUrl = attributeOf(get, u"url");
        if (!putUrl || !getUrl)
            co_return std::nullopt;
        // The slot can add headers that the put needs, such as Authorization. One named
        // Content-Type replaces the value set here.
        QHash<QString, QString> headers{{QStringLiteral("Content-Type"), mime}};
        for (const vexal::XmlElement *header : put->childElementRange()) {
            const auto name = header->attribute(u"name");
            if (header->localName() == u"header" && name && !header->innerText().isEmpty())
                headers.insert(*name, header->innerText());
        }
        auto putting = _httpPut(*putUrl, bytes, headers);
        if (co_await std::move(putting))
            co_return *getUrl;
        co_return std::nullopt;
    } catch (const std::exception &error) {
        vexal::Log::current().error(QStringLiteral("[upload] ") + QString::fromUtf8(error.what()));
        co_return std::nullopt;
    }
}

// True means that the server stored the file with status 200 or 201. Failures are logged here, so
// the caller adds no message.
QCoro::Task<bool> XmppService::_httpPut(QString url, QByteArray bytes, QHash<QString, QString> headers) {
    // Created at the first upload and then kept for later ones.
    if (!network_)
        network_ = std::make_unique<QNetworkAccessManager>();
    QNetworkRequest request{QUrl(url)};
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        request.setRawHeader(it.key().toUtf8(), it.value().toUtf8());
    // Trust the system's authorities plus the one named by SSL_CERT_FILE.
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    if (const QByteArray caFile = qgetenv("SSL_CERT_FILE"); !caFile.isEmpty()) {
        // setCaCertificates replaces the whole list, so the extra certificates are added to the
        // existing ones first.
        auto authorities = tls.caCertificates();
        authorities += QSslCertificate::fromPath(QString::fromLocal8Bit(caFile));
        tls.setCaCertificates(authorities);
    }
    request.setSslConfiguration(tls);
    // In milliseconds. Qt aborts when no data moves for 60 seconds, so a slow upload that keeps
    // moving may take longer.
    request.setTransferTimeout(60000);
    QNetworkReply *reply = network_->put(request, bytes);
    vexal::Completion<bool> finished;
    // Qt emits finished after errors and aborts too, so a timeout also ends the wait.
    QObject::connect(reply, &QNetworkReply::finished, [finished]() mutable { finished.complete(true); });
    co_await finished;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString errorText = reply->errorString();
    // Qt reports an error for refusals such as 403 as well, but those have a status and are logged
    // by number below. Status 0 means that no HTTP answer came, so the error text is logged
    // instead.
    const bool transportError = reply->error() != QNetworkReply::NoError && status == 0;
    reply->deleteLater();
    if (transportError) {
        vexal::Log::current().error(QStringLiteral("[upload] ") + errorText);
        co_return false;
    }
    if (status == 200 || status == 201)
        co_return true;
    vexal::Log::current().error(QStringLiteral("[upload] PUT failed: ") + QString::number(status));
    co_return false;
}

} // namespace ostrel
