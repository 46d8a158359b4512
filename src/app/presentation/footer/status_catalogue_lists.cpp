#include "presentation/footer/status_catalogue_lists.h"

#include "domain/status_catalogue.h"
#include "presentation/footer/optional_text.h"
#include "presentation/status_pictures.h"

#include <optional>

namespace ostrel {

namespace {

QVariantMap row(const QString &id, const QString &title, const QString &picture) {
    return {
        {QStringLiteral("id"), id},
        {QStringLiteral("title"), title},
        {QStringLiteral("picture"), picture},
    };
}

} // namespace

QVariantList StatusCatalogueLists::standardStatuses() const {
    QVariantList rows;
    for (const StandardStatus &status : ostrel::standardStatuses())
        rows.append(row(status.id, status.title, standardStatusPicture(status)));
    return rows;
}

QVariantList StatusCatalogueLists::xStatusAssets() const {
    QVariantList rows;
    for (const XStatusAsset &asset : ostrel::xStatusAssets())
        rows.append(row(asset.id, asset.title, xStatusPicture(asset)));
    return rows;
}

QString StatusCatalogueLists::birthdayBalloonPicture() const {
    return ostrel::birthdayBalloonPicture();
}

QString StatusCatalogueLists::currentStandardId(const QString &storedId) const {
    const auto status = standardStatusById(noneWhenEmpty(storedId));
    return status ? status->id : ostrel::standardStatuses().front().id;
}

QString StatusCatalogueLists::xStatusHoverText(const QString &catalogueTitle, bool birthday, const QString &title,
                                               const QString &description) const {
    return ostrel::xStatusHoverText(noneWhenEmpty(catalogueTitle), birthday, noneWhenEmpty(title),
                                    noneWhenEmpty(description));
}

} // namespace ostrel
