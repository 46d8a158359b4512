#include "presentation/chat/attachment_open_policy.h"

#include <QDir>

namespace ostrel {

namespace {

bool sameHost(const QUrl &url, const QString &host) {
    if (host.isEmpty())
        return false;
    // Both sides in their ASCII form, so an internationalised name matches
    // only its own encoding.
    const QString wanted = QString::fromLatin1(QUrl::toAce(host));
    return !wanted.isEmpty() && url.host(QUrl::EncodeUnicode).compare(wanted, Qt::CaseInsensitive) == 0;
}

std::optional<QUrl> localFileUrl(const QString &address) {
    if (QDir::isAbsolutePath(address) && !address.contains(QLatin1String("://")))
        return QUrl::fromLocalFile(address);
    const QUrl url(address, QUrl::StrictMode);
    if (url.isValid() && url.isLocalFile() && url.host().isEmpty() && !url.path().isEmpty())
        return url;
    return std::nullopt;
}

} // namespace

std::optional<QUrl> openableAttachmentUrl(const QString &address, const QString &uploadHost, bool recordedLocally) {
    if (address.isEmpty())
        return std::nullopt;
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.isValid() ? url.scheme() : QString(); // QUrl lower-cases the scheme
    if (scheme == QLatin1String("https") || scheme == QLatin1String("http")) {
        // A user name or password in a web address only serves to disguise
        // the real host ("https://bank.example@evil.example").
        if (url.host().isEmpty() || !url.userInfo().isEmpty())
            return std::nullopt;
        if (scheme == QLatin1String("http") && !sameHost(url, uploadHost))
            return std::nullopt;
        return url;
    }
    if (recordedLocally)
        return localFileUrl(address);
    return std::nullopt;
}

} // namespace ostrel
