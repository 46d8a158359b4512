/*
 * Fetches a server's host-meta over HTTPS and returns the WebSocket endpoint it names.
 * lookUpWebSocketEndpoint() asks for the JSON document and turns to the XML one when the first
 * cannot be fetched or names no endpoint. fetch() applies the TLS, redirect, time and size limits
 * and turns every failure it detects into an empty result, so the caller need not tell the causes
 * apart.
 */
#include "vexal/connection/host_meta_lookup.h"

#include "vexal/async/completion.h"
#include "vexal/connection/host_meta.h"
#include "vexal/log/log.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QUrl>

#include <memory>

namespace vexal {

namespace {

constexpr qint64 kMaxDocumentBytes = 64 * 1024;
constexpr int kTransferTimeoutMs = 5000;
constexpr int kMaxRedirects = 3;

QSslConfiguration tlsConfiguration() {
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    // Adds to the default authorities instead of replacing them.
    if (const QByteArray caFile = qgetenv("SSL_CERT_FILE"); !caFile.isEmpty()) {
        auto authorities = tls.caCertificates();
        authorities += QSslCertificate::fromPath(QString::fromLocal8Bit(caFile));
        tls.setCaCertificates(authorities);
    }
    return tls;
}

// The body of a 200 answer at `url`; none for any failure, a redirect to
// anything but https, or a body over the limit.
QCoro::Task<std::optional<QByteArray>> fetch(QNetworkAccessManager &network, QUrl url) {
    QNetworkRequest request(url);
    request.setSslConfiguration(tlsConfiguration());
    request.setTransferTimeout(kTransferTimeoutMs);
    // Follows https -> https only.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // Follows the requested path: "/.well-known/host-meta.json" asks for JSON,
    // "/.well-known/host-meta" for XRD.
    request.setRawHeader("Accept", url.path().endsWith(u".json") ? "application/json" : "application/xrd+xml");
    // Released with deleteLater() because Qt does not allow a reply to be deleted directly in a
    // slot connected to its finished signal.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(network.get(request),
                                                                    [](QNetworkReply *r) { r->deleteLater(); });
    QNetworkReply *raw = reply.get();
    // Qt gives a total of -1 when the length is not announced, so the received count is checked as
    // well. An announced length of 70000 bytes stops the transfer at the first progress report.
    QObject::connect(raw, &QNetworkReply::downloadProgress, raw, [raw](qint64 received, qint64 total) {
        if (received > kMaxDocumentBytes || total > kMaxDocumentBytes)
            raw->abort();
    });
    QObject::connect(raw, &QNetworkReply::redirected, raw, [raw](const QUrl &target) {
        if (target.scheme() != u"https")
            raw->abort();
    });
    Completion<bool> finished;
    QObject::connect(raw, &QNetworkReply::finished, [finished]() mutable { finished.complete(true); });
    // A reply that has finished already will not signal again, so waiting for it would never end.
    if (!raw->isFinished())
        co_await finished;
    const int status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (raw->error() != QNetworkReply::NoError || status != 200 || raw->url().scheme() != u"https") {
        const QString reason = raw->error() != QNetworkReply::NoError ? raw->errorString() : QStringLiteral("HTTP %1").arg(status);
        Log::current().info(QStringLiteral("host-meta: %1 gave nothing (%2)").arg(url.toString(), reason));
        co_return std::nullopt;
    }
    // Asks for one byte more than the limit to tell the cases apart: a body of 65536 bytes passes,
    // one of 65537 is refused.
    const QByteArray body = raw->read(kMaxDocumentBytes + 1);
    if (body.size() > kMaxDocumentBytes) {
        Log::current().info(QStringLiteral("host-meta: %1 is over %2 bytes").arg(url.toString()).arg(kMaxDocumentBytes));
        co_return std::nullopt;
    }
    co_return body;
}

} // namespace

QCoro::Task<std::optional<WebSocketEndpoint>> lookUpWebSocketEndpoint(ServerAddress server) {
    // Must outlive both fetches, which hold it by reference; each is awaited before this coroutine
    // returns.
    QNetworkAccessManager network;
    const QString base = QStringLiteral("https://") + server.authority() + QStringLiteral("/.well-known/");
    auto fetchingJson = fetch(network, QUrl(base + QStringLiteral("host-meta.json")));
    if (const auto json = co_await std::move(fetchingJson)) {
        if (const auto endpoint = HostMeta::fromJson(*json).webSocket)
            co_return endpoint;
    }
    auto fetchingXml = fetch(network, QUrl(base + QStringLiteral("host-meta")));
    if (const auto xml = co_await std::move(fetchingXml)) {
        if (const auto endpoint = HostMeta::fromXml(*xml).webSocket)
            co_return endpoint;
    }
    co_return std::nullopt;
}

} // namespace vexal
