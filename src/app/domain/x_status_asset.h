#pragma once

#include <QString>

#include <vector>

namespace ostrel {

// One X-status of the catalogue: a picture with a title, in the manner of
// classic desktop messengers.
struct XStatusAsset {
    QString id;
    // Picture file name; the views know where the pictures are.
    QString icon;
    QString title;

    bool operator==(const XStatusAsset &) const = default;
};

// Every X-status in catalogue order ("status_014" to "status_047").
const std::vector<XStatusAsset> &xStatusAssets();

} // namespace ostrel
