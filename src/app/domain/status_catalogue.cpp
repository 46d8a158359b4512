/*
 * Turns published presence values into catalogue entries and hover text. Searches are linear and
 * take the first match in the shared static catalogues. Ids and show values are compared exactly,
 * while texts are trimmed and lowercased first. The resolve functions chain the single lookups
 * from the most specific value to the least, and both text lookups share one helper, so a text
 * that names a standard status is not also taken for an X-status.
 */
#include "domain/status_catalogue.h"

#include <QStringList>

#include <algorithm>

namespace ostrel {

namespace {

bool isNoneOrEmpty(const std::optional<QString> &text) {
    return !text || text->isEmpty();
}

// The form in which status texts and titles are compared.
QString comparable(const QString &text) {
    return text.trimmed().toLower();
}

QString trimmedOrEmpty(const std::optional<QString> &text) {
    return text ? text->trimmed() : QString();
}

// Expects text already passed through comparable(); catalogue texts are only lowercased here. The
// result points into the static catalogue, so the caller does not own it, and is null when nothing
// matches.
const StandardStatus *standardStatusNamedByText(const QString &comparableText) {
    if (comparableText.isEmpty())
        return nullptr;
    const auto &catalogue = standardStatuses();
    const auto found = std::find_if(catalogue.begin(), catalogue.end(), [&](const StandardStatus &status) {
        return status.statusText && status.statusText->toLower() == comparableText;
    });
    return found == catalogue.end() ? nullptr : &*found;
}

} // namespace

// Id and show are tested together on each entry, so "lunch" finds its own entry by id, while "xa"
// stops at "na", which comes earlier.
std::optional<StandardStatus> standardStatusById(const std::optional<QString> &idOrShow) {
    if (isNoneOrEmpty(idOrShow))
        return std::nullopt;
    const auto &catalogue = standardStatuses();
    const auto found = std::find_if(catalogue.begin(), catalogue.end(), [&](const StandardStatus &status) {
        return status.id == *idOrShow || status.show == *idOrShow;
    });
    if (found == catalogue.end())
        return std::nullopt;
    return *found;
}

StandardStatus resolveStandardStatus(const std::optional<QString> &showOrId, const std::optional<QString> &statusText) {
    // With show "xa" and text " обедаю ", the text becomes "обедаю" and selects "lunch"; without
    // the text, the same show value would give "na".
    if (const auto *named = standardStatusNamedByText(comparable(statusText.value_or(QString()))))
        return *named;
    // The inner default covers only an absent value. An empty or unknown one finds nothing and
    // ends at the first catalogue entry, which is also "online".
    return standardStatusById(showOrId.value_or(QStringLiteral("online"))).value_or(standardStatuses().front());
}

std::optional<XStatusAsset> xStatusAssetById(const std::optional<QString> &id) {
    if (isNoneOrEmpty(id))
        return std::nullopt;
    const auto &catalogue = xStatusAssets();
    const auto found = std::find_if(catalogue.begin(), catalogue.end(),
                                    [&](const XStatusAsset &asset) { return asset.id == *id; });
    if (found == catalogue.end())
        return std::nullopt;
    return *found;
}

std::optional<XStatusAsset> xStatusAssetByText(const std::optional<QString> &text) {
    if (isNoneOrEmpty(text))
        return std::nullopt;
    const QString wanted = comparable(*text);
    // Text of spaces alone passes the check above but is empty once trimmed. "Обедаю", "Злой" and
    // "На работе" are in both catalogues; as text they count as standard statuses, so those
    // X-statuses are reachable only by id.
    if (wanted.isEmpty() || standardStatusNamedByText(wanted))
        return std::nullopt;
    const auto &catalogue = xStatusAssets();
    const auto found = std::find_if(catalogue.begin(), catalogue.end(),
                                    [&](const XStatusAsset &asset) { return asset.title.toLower() == wanted; });
    if (found == catalogue.end())
        return std::nullopt;
    return *found;
}

std::optional<XStatusAsset> resolveXStatusAsset(const std::optional<QString> &statusText,
                                                const std::optional<QString> &xStatusId) {
    // An id that is not in the catalogue is treated like an absent one, and the text still gets
    // its chance.
    if (auto byId = xStatusAssetById(xStatusId))
        return byId;
    return xStatusAssetByText(statusText);
}

QString xStatusHoverText(const std::optional<QString> &catalogueTitle, bool birthday,
                         const std::optional<QString> &title, const std::optional<QString> &description) {
    QStringList parts;
    // Parts are trimmed before the test, so one made of spaces is dropped and leaves no dangling
    // dash: title "Кино" with description " " gives "Кино".
    for (const QString &part : {trimmedOrEmpty(title), trimmedOrEmpty(description)}) {
        if (!part.isEmpty())
            parts.append(part);
    }
    if (!parts.isEmpty())
        return parts.join(QStringLiteral(" — "));
    if (catalogueTitle && !catalogueTitle->isEmpty())
        return *catalogueTitle;
    return birthday ? QStringLiteral("День рождения") : QStringLiteral("X-статус");
}

} // namespace ostrel
