#pragma once

#include <QString>
#include <QUrl>

namespace ostrel {

// The address a player opens for an attachment: a web address ("http…") or a
// file URL as it is, anything else as a local path.
QUrl mediaSourceUrl(const QString &address);

} // namespace ostrel
