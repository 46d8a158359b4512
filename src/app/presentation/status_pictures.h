#pragma once

#include "domain/standard_status.h"
#include "domain/x_status_asset.h"

#include <QString>

#include <optional>

namespace ostrel {

// Where the status pictures shipped with the app are, as paths below the
// application's asset root ("assets/...").

QString standardStatusPicture(const StandardStatus &status);
QString xStatusPicture(const XStatusAsset &asset);
// The balloon shown for the birthday mark.
QString birthdayBalloonPicture();

// The picture of standardStatusById (text), the "online" picture when none.
QString standardIconById(const std::optional<QString> &idOrShow);
// The picture for a presence keyword, including "offline"/"invisible", which
// belong to no catalogue entry; unknown keywords show as online.
QString standardStatusIcon(const QString &keyword);

} // namespace ostrel
