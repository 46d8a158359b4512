#pragma once

#include "domain/standard_status.h"
#include "domain/x_status_asset.h"

#include <QString>

#include <optional>

namespace ostrel {

// Lookups that map what a contact publishes (a standard status id, a show
// value, a status text, an X-status id) to a catalogue entry. Pure functions
// over the compiled-in catalogue.

// The first entry whose id or show value equals the text; none for none or "".
// Catalogue order decides shared show values: "chat" is "free", "xa" is "na".
std::optional<StandardStatus> standardStatusById(const std::optional<QString> &idOrShow);

// The standard status a peer shows: a status text that names a standard
// status wins (compared trimmed and case-insensitively), then the show value
// or standard id, then "online".
StandardStatus resolveStandardStatus(const std::optional<QString> &showOrId, const std::optional<QString> &statusText);

std::optional<XStatusAsset> xStatusAssetById(const std::optional<QString> &id);

// The X-status whose title the text is (trimmed, case-insensitive); none when
// the text names a standard status, since then it is not an X-status title.
std::optional<XStatusAsset> xStatusAssetByText(const std::optional<QString> &text);

// By id first, else by status text.
std::optional<XStatusAsset> resolveXStatusAsset(const std::optional<QString> &statusText,
                                                const std::optional<QString> &xStatusId);

// Hover text of an X-status: "title — description" of what is non-empty, else
// the catalogue title, else a fallback naming the birthday mark or X-status.
QString xStatusHoverText(const std::optional<QString> &catalogueTitle, bool birthday,
                         const std::optional<QString> &title, const std::optional<QString> &description);

} // namespace ostrel
