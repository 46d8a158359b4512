/*
 * Converts between the stored presence and the popup's editable form: fromStored fills a draft,
 * selectAsset changes its icon, and commit trims the texts into a choice.
 */
#include "presentation/footer/x_status_draft.h"

#include "domain/status_catalogue.h"
#include "presentation/footer/optional_text.h"

namespace ostrel {

XStatusDraft XStatusDraft::fromStored(const StoredPresence &stored) {
    XStatusDraft draft;
    draft.asset = xStatusAssetById(stored.xstatusId);
    draft.birthday = stored.birthday;
    draft.title = stored.xStatus.value_or(QString());
    if (draft.asset && draft.title == draft.asset->title)
        draft.title.clear();
    draft.description = stored.xstatusDesc.value_or(QString());
    return draft;
}

void XStatusDraft::selectAsset(const QString &assetId) {
    asset = xStatusAssetById(assetId);
}

XStatusChoice XStatusDraft::commit() const {
    // Without an asset the title is left out, but the draft keeps it. A title "Busy" survives a
    // switch to no icon and is handed over again once another icon is selected.
    return {
        .assetId = asset ? std::optional<QString>(asset->id) : std::nullopt,
        .title = asset ? noneWhenEmpty(title.trimmed()) : std::nullopt,
        .birthday = birthday,
        .description = noneWhenEmpty(description.trimmed()),
    };
}

} // namespace ostrel
