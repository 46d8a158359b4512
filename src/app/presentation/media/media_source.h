#pragma once

#include <QString>
#include <QUrl>

namespace ostrel {

// What a player may open for an attachment. A peer names the address, so a
// web address ("http…") is opened as it is, but a local file (a path or a
// file URL) only when the app wrote or picked it itself; otherwise, and for
// an empty address, the URL is empty.
QUrl mediaSourceUrl(const QString &address, bool localFileAllowed);

} // namespace ostrel
