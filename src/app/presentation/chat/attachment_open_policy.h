#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace ostrel {

// Decides which attachment addresses the app hands to the system's URL
// opener. A peer chooses the address, so only what cannot start a local
// program or read a local file goes through: https to anyone, plain http only
// to the account's own upload service, and a local file only when this app
// recorded or picked it itself. Anything else is shown as text.
//
// `uploadHost` is the host of the account's upload service ("" when none);
// `recordedLocally` says the address names a file this app wrote or picked.
// Returns the URL to open, or none when the address must not be opened.
std::optional<QUrl> openableAttachmentUrl(const QString &address, const QString &uploadHost, bool recordedLocally);

} // namespace ostrel
