/*
 * Downloads one document within limits on time, size and redirects. fetch() starts the request,
 * connects handlers to the reply and waits on a shared Transfer. A handler that finds a broken
 * limit records the reason and aborts, which finishes the reply and wakes the coroutine like a
 * normal end. Only then does the coroutine decide between the recorded refusal, a network error, a
 * bad status and the body.
 */
#include "services/updater/appcast_fetcher.h"

#include "services/updater/update_check_error.h"
#include "vexal/async/completion.h"

#include <QCoreApplication>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>

#include <memory>

namespace ostrel {

namespace {

const QString kHttps = QStringLiteral("https");

// What the signal handlers of one reply share with the waiting coroutine;
// shared, since a reply may still signal after the coroutine has moved on.
struct Transfer {
    vexal::Completion<bool> done;
    // Empty unless one of our own limits ended the transfer.
    QString refusal;
};

// User name and password are left out, since these texts end up in errors and logs.
QString shown(const QUrl &url) {
    return url.toDisplayString(QUrl::RemoveUserInfo);
}

} // namespace

AppcastFetcher::AppcastFetcher(FeedFetchLimits limits, QList<QSslCertificate> trustOnlyForTests)
    : limits_(limits), ssl_(QSslConfiguration::defaultConfiguration()) {
    ssl_.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!trustOnlyForTests.isEmpty())
        ssl_.setCaCertificates(trustOnlyForTests);
}

void AppcastFetcher::requireHttps(const QUrl &url) {
    if (!url.isValid() || url.scheme() != kHttps || url.host().isEmpty())
        throw UpdateCheckError(QStringLiteral("the appcast address must be an https address, not \"%1\"")
                                   .arg(shown(url)));
}

QCoro::Task<QByteArray> AppcastFetcher::fetch(QUrl url) {
    requireHttps(url);
    QNetworkRequest request(url);
    // Every hop is looked at: a redirect may only lead to another https address.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(limits_.maxRedirects);
    request.setSslConfiguration(ssl_);
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("Ostrel/%1").arg(QCoreApplication::applicationVersion()));

    const auto transfer = std::make_shared<Transfer>();
    // The manager owns the reply and may delete it during the wait, hence the guarded pointer.
    const QPointer<QNetworkReply> reply = network_.get(request);
    const qint64 maxBytes = limits_.maxBytes;
    // The reason is stored before abort(), which signals at once and would leave only a generic
    // cancellation error. The first reason stands.
    const auto refuse = [transfer, reply](const QString &why) {
        if (transfer->refusal.isEmpty())
            transfer->refusal = why;
        if (reply)
            reply->abort();
    };
    const QString tooLarge = QStringLiteral("the appcast at %1 is larger than %2 bytes").arg(shown(url)).arg(maxBytes);

    // Under this policy the reply follows a redirect only after redirectAllowed() is emitted.
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply, refuse, url](const QUrl &target) {
        if (target.scheme() == kHttps && !target.host().isEmpty())
            Q_EMIT reply->redirectAllowed();
        else
            refuse(QStringLiteral("refused the redirect from %1 to %2: only https addresses are followed")
                       .arg(shown(url), shown(target)));
    });
    // Refuses by the announced length before the body arrives. The header may be absent, so the
    // received bytes are counted below too.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, refuse, maxBytes, tooLarge] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > maxBytes)
            refuse(tooLarge);
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [refuse, maxBytes, tooLarge](qint64 received, qint64) {
                         // With the default limit, 2097152 bytes pass and 2097153 are refused.
                         if (received > maxBytes)
                             refuse(tooLarge);
                     });
    // Queued: abort() finishes the reply from inside the handlers above, and
    // the coroutine should not go on from there.
    QObject::connect(
        reply, &QNetworkReply::finished, reply, [transfer] { transfer->done.complete(true); }, Qt::QueuedConnection);
    // The network access manager went away (its owner closed) mid-transfer.
    QObject::connect(reply, &QObject::destroyed, [transfer] {
        transfer->done.fail(std::make_exception_ptr(UpdateCheckError(QStringLiteral("the check was cancelled"))));
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply, [refuse, url, timeout = limits_.timeout] {
        refuse(QStringLiteral("no answer from %1 within %2 ms").arg(shown(url)).arg(timeout.count()));
    });
    // One deadline covers the whole exchange; redirects do not restart it.
    deadline.start(limits_.timeout);

    // Throws when the reply was destroyed mid-transfer, so the code below is not reached in that
    // case.
    co_await transfer->done;
    deadline.stop();
    // The reply is ours to delete, but not from inside its own signal.
    const auto release = qScopeGuard([reply] {
        if (reply) {
            // Without this, deleting the reply would run the destroyed handler and fail a transfer
            // that has already completed.
            reply->disconnect();
            reply->deleteLater();
        }
    });
    // Comes first because an aborted reply also carries an error, which would hide the real
    // reason.
    if (!transfer->refusal.isEmpty())
        throw UpdateCheckError(transfer->refusal);
    if (reply->error() != QNetworkReply::NoError)
        throw UpdateCheckError(QStringLiteral("could not fetch %1: %2").arg(shown(url), reply->errorString()));
    // A missing status reads as 0 and is refused.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 200 || status > 299)
        throw UpdateCheckError(QStringLiteral("%1 answered HTTP %2").arg(shown(url)).arg(status));
    QByteArray body = reply->readAll();
    // Measures the body itself, whatever the progress signals reported.
    if (body.size() > maxBytes)
        throw UpdateCheckError(tooLarge);
    co_return body;
}

} // namespace ostrel
