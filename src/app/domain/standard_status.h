#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace ostrel {

// One of the fixed standard statuses the user can pick, beyond the bare XMPP
// show values.
struct StandardStatus {
    QString id;
    // Name shown to the user.
    QString title;
    // Picture file name; the views know where the pictures are.
    QString icon;
    // XMPP show value it publishes; "online" means no show element.
    QString show;
    // A status text that identifies this status when a peer publishes it as
    // plain status text; none for the statuses that a show value names alone.
    std::optional<QString> statusText;

    bool operator==(const StandardStatus &) const = default;
};

// Every standard status in catalogue order; lookups take the first match, so
// the order decides which entry a shared show value names.
const std::vector<StandardStatus> &standardStatuses();

} // namespace ostrel
