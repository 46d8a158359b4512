/*
 * Exposes an XStatusDraft to QML as properties. An edit copies the draft, changes the copy and
 * passes it to replace, the one place that stores a draft and emits the change signal. All
 * properties share that signal, so bindings on derived values such as the preview refresh together
 * with the fields.
 */
#include "presentation/footer/x_status_form.h"

#include "presentation/footer/optional_text.h"
#include "presentation/status_pictures.h"

#include <utility>

namespace ostrel {

QString XStatusForm::assetId() const {
    return draft_.asset ? draft_.asset->id : QString();
}

QString XStatusForm::assetTitle() const {
    return draft_.asset ? draft_.asset->title : QString();
}

QString XStatusForm::previewPicture() const {
    return draft_.asset ? xStatusPicture(*draft_.asset) : birthdayBalloonPicture();
}

bool XStatusForm::titleEnabled() const {
    return draft_.titleEnabled();
}

bool XStatusForm::birthday() const {
    return draft_.birthday;
}

void XStatusForm::setBirthday(bool birthday) {
    XStatusDraft next = draft_;
    next.birthday = birthday;
    replace(std::move(next));
}

QString XStatusForm::title() const {
    return draft_.title;
}

void XStatusForm::setTitle(const QString &title) {
    XStatusDraft next = draft_;
    next.title = title;
    replace(std::move(next));
}

QString XStatusForm::description() const {
    return draft_.description;
}

void XStatusForm::setDescription(const QString &description) {
    XStatusDraft next = draft_;
    next.description = description;
    replace(std::move(next));
}

void XStatusForm::load(const QString &xstatusId, const QString &title, bool birthday, const QString &description) {
    // Empty strings from QML become none first, which is the shape fromStored expects of a stored
    // presence.
    replace(XStatusDraft::fromStored({
        .xStatus = noneWhenEmpty(title),
        .birthday = birthday,
        .xstatusId = noneWhenEmpty(xstatusId),
        .xstatusDesc = noneWhenEmpty(description),
    }));
}

void XStatusForm::selectAsset(const QString &assetId) {
    XStatusDraft next = draft_;
    // Only the icon changes here; a title already typed stays in the draft, even while the title
    // field is off.
    next.selectAsset(assetId);
    replace(std::move(next));
}

void XStatusForm::toggleBirthday() {
    setBirthday(!draft_.birthday);
}

QVariantMap XStatusForm::choice() const {
    // Trimming happens in commit, on the way out: a field holding " Away " keeps its blanks while
    // the user types, and the choice carries "Away".
    const XStatusChoice choice = draft_.commit();
    return {
        {QStringLiteral("assetId"), choice.assetId.value_or(QString())},
        {QStringLiteral("title"), choice.title.value_or(QString())},
        {QStringLiteral("birthday"), choice.birthday},
        {QStringLiteral("description"), choice.description.value_or(QString())},
    };
}

void XStatusForm::replace(XStatusDraft draft) {
    // A field that writes back the value it was just given stops here, so a two-way binding does
    // not keep triggering itself.
    if (draft == draft_)
        return;
    draft_ = std::move(draft);
    Q_EMIT changed();
}

} // namespace ostrel
