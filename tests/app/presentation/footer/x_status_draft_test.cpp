/*
 * Follows an extended status from the stored presence into an editable draft and back out as the
 * choice to apply. The draft holds what the user sees and types; trimming and dropping happen at
 * commit, so intermediate edits lose nothing. The form wraps the same rules for QML, adding a
 * preview picture and a change signal.
 */
#include "presentation/footer/x_status_draft.h"
#include "presentation/footer/x_status_form.h"

#include "domain/status_catalogue.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <vector>

namespace ostrel {
namespace {

struct OpeningCase {
    const char *name;
    StoredPresence stored;
    XStatusDraft expected;
};

TEST(XStatusDraftTest, OpensWithTheStoredValues) {
    // Without this stop, a missing asset would turn the cases below into checks for a draft with
    // no asset.
    const auto coffee = xStatusAssetById(QString("status_015"));
    ASSERT_TRUE(coffee);
    // A stored title equal to the asset's own one is shown as empty, so the field holds just what
    // the user wrote. The same words without an asset id have nothing to be compared with and
    // stay.
    const std::vector<OpeningCase> cases{
        {"nothing stored", {}, {}},
        {"own title and description",
         {.xStatus = "Третья чашка", .birthday = true, .xstatusId = "status_015", .xstatusDesc = "у окна"},
         {.asset = coffee, .birthday = true, .title = "Третья чашка", .description = "у окна"}},
        {"the asset's own title opens empty",
         {.xStatus = "Пью кофе", .xstatusId = "status_015"},
         {.asset = coffee, .title = ""}},
        {"a title without an asset stays",
         {.xStatus = "Пью кофе"},
         {.title = "Пью кофе"}},
        {"an id the catalogue does not know is no asset",
         {.xstatusId = "status_999"},
         {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(XStatusDraft::fromStored(c.stored), c.expected) << c.name;
}

struct CommitCase {
    const char *name;
    XStatusDraft draft;
    XStatusChoice expected;
};

TEST(XStatusDraftTest, CommitTrimsTextsAndDropsTheTitleWithoutAnAsset) {
    const auto coffee = xStatusAssetById(QString("status_015"));
    // A text that is blank after trimming equals a field left unset in the expected choice. The
    // title depends on the asset, while the description and the birthday flag survive without one.
    const std::vector<CommitCase> cases{
        {"asset with texts", {.asset = coffee, .title = "  утро  ", .description = "\tдолгое\n"},
         {.assetId = "status_015", .title = "утро", .description = "долгое"}},
        {"blank texts are none", {.asset = coffee, .title = "   ", .description = "  "},
         {.assetId = "status_015"}},
        {"no icon and birthday: the typed title is dropped", {.birthday = true, .title = "праздник", .description = ""},
         {.birthday = true}},
        {"no icon keeps the description", {.description = " в пути "}, {.description = "в пути"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.draft.commit(), c.expected) << c.name;
}

TEST(XStatusDraftTest, NoIconDisablesTheTitle) {
    XStatusDraft draft = XStatusDraft::fromStored({.xStatus = "Своё", .xstatusId = "status_020"});
    EXPECT_TRUE(draft.titleEnabled());
    // Removing the asset disables the title but keeps its text in the draft, so choosing another
    // asset brings "Своё" back into the commit.
    draft.selectAsset("");
    EXPECT_FALSE(draft.titleEnabled());
    EXPECT_EQ(draft.title, "Своё");
    draft.selectAsset("status_047");
    EXPECT_TRUE(draft.titleEnabled());
    EXPECT_EQ(draft.commit().title, "Своё");
}

TEST(XStatusFormTest, NoIconWithBirthdayHandsOverBirthdayOnly) {
    XStatusForm form;
    // The loaded text is the own title of status_042, so the title field opens empty.
    form.load("status_042", "С днём рождения!", false, "");
    EXPECT_EQ(form.title(), "");
    form.setTitle("Мне 30");
    // The title is typed before the asset is removed, so "Мне 30" is still held by the form and
    // has to be left out when the choice is built.
    form.selectAsset("");
    form.toggleBirthday();
    EXPECT_FALSE(form.titleEnabled());
    // With no asset chosen, the birthday flag supplies the preview picture.
    EXPECT_EQ(form.previewPicture(), "assets/statuses/xstatuses/brth_bl.png");
    const QVariantMap choice = form.choice();
    EXPECT_EQ(choice.value("assetId").toString(), "");
    EXPECT_EQ(choice.value("title").toString(), "");
    EXPECT_EQ(choice.value("birthday").toBool(), true);
    EXPECT_EQ(choice.value("description").toString(), "");
}

TEST(XStatusFormTest, SignalsOnlyRealChanges) {
    XStatusForm form;
    QSignalSpy changed(&form, &XStatusForm::changed);
    // One signal is expected from three calls: the second selection repeats the first, and the
    // description was already empty.
    form.selectAsset("status_014");
    form.selectAsset("status_014");
    form.setDescription("");
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(form.assetTitle(), "Кушаю хот-дог");
    EXPECT_EQ(form.previewPicture(), "assets/statuses/xstatuses/status_014.png");
}

} // namespace
} // namespace ostrel
