#pragma once

#include "domain/stored_presence.h"
#include "domain/x_status_asset.h"

#include <QString>

#include <optional>

namespace ostrel {

// What the X-status popup hands over on "OK": empty texts are none.
struct XStatusChoice {
    std::optional<QString> assetId = std::nullopt;
    std::optional<QString> title = std::nullopt;
    bool birthday = false;
    std::optional<QString> description = std::nullopt;

    bool operator==(const XStatusChoice &) const = default;
};

// The X-status popup's form while it is open. It starts from the stored
// presence and changes nothing stored until it is committed.
struct XStatusDraft {
    std::optional<XStatusAsset> asset = std::nullopt;
    bool birthday = false;
    QString title = {};
    QString description = {};

    // A stored title that is just the asset's own title opens empty, so the
    // field only ever shows what the user wrote.
    static XStatusDraft fromStored(const StoredPresence &stored);

    // Own titles belong to an asset; without one the title field is off.
    bool titleEnabled() const { return asset.has_value(); }

    // Selects the catalogue asset of the id; an unknown or empty id is "no icon".
    void selectAsset(const QString &assetId);

    XStatusChoice commit() const;

    bool operator==(const XStatusDraft &) const = default;
};

} // namespace ostrel
