/*
 * Builds asset paths for status pictures by joining one of two fixed directories with a file name,
 * which comes from a catalogue entry, a lookup by id or a presence keyword. Nothing here opens a
 * file, so a wrong name still yields a path.
 */
#include "presentation/status_pictures.h"

#include "domain/status_catalogue.h"

#include <QStringList>

namespace ostrel {

namespace {

const QString standardDirectory = QStringLiteral("assets/statuses/standard/");
const QString xStatusDirectory = QStringLiteral("assets/statuses/xstatuses/");

} // namespace

QString standardStatusPicture(const StandardStatus &status) {
    return standardDirectory + status.icon;
}

QString xStatusPicture(const XStatusAsset &asset) {
    return xStatusDirectory + asset.icon;
}

QString birthdayBalloonPicture() {
    return xStatusDirectory + QStringLiteral("brth_bl.png");
}

QString standardIconById(const std::optional<QString> &idOrShow) {
    // The argument of value_or is evaluated even when the lookup succeeds, so the catalogue must
    // never be empty. Its first entry is the fallback and has to remain the online one.
    return standardStatusPicture(standardStatusById(idOrShow).value_or(standardStatuses().front()));
}

QString standardStatusIcon(const QString &keyword) {
    static const QStringList ownPictures{
        QStringLiteral("away"), QStringLiteral("dnd"),  QStringLiteral("na"),   QStringLiteral("occupied"),
        QStringLiteral("lunch"), QStringLiteral("work"), QStringLiteral("home"), QStringLiteral("evil"),
        QStringLiteral("depression"),
    };
    QString key = QStringLiteral("online");
    if (keyword == QLatin1String("offline") || keyword == QLatin1String("invisible"))
        key = QStringLiteral("offline");
    else if (ownPictures.contains(keyword))
        key = keyword;
    // For example "dnd" gives assets/statuses/standard/status_dnd.png and "invisible" gives
    // status_offline.png.
    return standardDirectory + QStringLiteral("status_") + key + QStringLiteral(".png");
}

} // namespace ostrel
