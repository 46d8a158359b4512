#pragma once

#include <QString>

#include <vector>

namespace ostrel {

// One X-status of the catalogue: a picture with a title, in the manner of
// classic desktop messengers.
struct XStatusAsset {
    QString id;
    // Picture file name below assetDirectory.
    QString icon;
    QString title;

    static inline const QString assetDirectory = QStringLiteral("assets/statuses/xstatuses/");

    QString assetPath() const { return assetDirectory + icon; }

    bool operator==(const XStatusAsset &) const = default;
};

// Every X-status in catalogue order ("status_014" to "status_047").
const std::vector<XStatusAsset> &xStatusAssets();

} // namespace ostrel
