#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QNetworkAccessManager>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QUrl>

#include <chrono>

namespace ostrel {

// Bounds of one feed download.
struct FeedFetchLimits {
    std::chrono::milliseconds timeout = std::chrono::seconds(30); // the whole transfer
    qint64 maxBytes = 2 * 1024 * 1024;
    int maxRedirects = 5;
};

// Downloads the appcast feed over HTTPS only: the system's certificate
// checks, redirects only to other https addresses, a time limit and a size
// limit. It only reads the feed; nothing it fetches is run.
class AppcastFetcher {
public:
    // `trustOnlyForTests`, when not empty, replaces the system's certificate
    // authorities with these (tests serve their feeds with a CA of their own).
    // Certificates are checked either way.
    explicit AppcastFetcher(FeedFetchLimits limits = {}, QList<QSslCertificate> trustOnlyForTests = {});

    // The feed's bytes. Throws UpdateCheckError when the address is not https,
    // the server cannot be reached or fails the certificate check, a redirect
    // leads to a plain http address, the answer is not a success, too large
    // or too late.
    QCoro::Task<QByteArray> fetch(QUrl url);

    // Throws UpdateCheckError unless `url` is an absolute https address.
    static void requireHttps(const QUrl &url);

private:
    FeedFetchLimits limits_;
    QSslConfiguration ssl_;
    QNetworkAccessManager network_;
};

} // namespace ostrel
