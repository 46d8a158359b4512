#include "domain/status_catalogue.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <optional>

namespace ostrel {
namespace {

using Text = std::optional<QString>;

QString idOf(const std::optional<StandardStatus> &status) {
    return status ? status->id : QStringLiteral("<none>");
}

QString idOf(const std::optional<XStatusAsset> &asset) {
    return asset ? asset->id : QStringLiteral("<none>");
}

TEST(StatusCatalogueTest, StandardStatusesAreInCatalogueOrderWithTheirIcons) {
    // The order carries meaning: "na" comes before "lunch" and "work", which is why a lookup of
    // "xa" ends at "na". Moving an entry can change what a received show value resolves to.
    const QStringList expectedIds{"online", "free", "away", "dnd", "na", "occupied",
                                  "lunch", "work", "home", "evil", "depression"};
    QStringList ids;
    for (const auto &status : standardStatuses()) {
        ids.append(status.id);
        EXPECT_EQ(status.icon, "status_" + status.id + ".png");
    }
    EXPECT_EQ(ids, expectedIds);

    // The last entry publishes "away" as its show value, yet a lookup of "away" must still give
    // the entry at index 2.
    const auto &depression = standardStatuses().back();
    EXPECT_EQ(depression.title, QStringLiteral("Депрессия"));
    EXPECT_EQ(depression.show, "away");
    EXPECT_EQ(depression.statusText, QStringLiteral("Депрессия"));
    EXPECT_EQ(standardStatuses()[2].title, QStringLiteral("Отошёл"));
    EXPECT_EQ(standardStatuses()[0].statusText, std::nullopt);
}

TEST(StatusCatalogueTest, XStatusesRunFrom014To047WithTheirIcons) {
    const auto &assets = xStatusAssets();
    // 14 to 47 inclusive makes 34 entries. This is an ASSERT because the fixed indexes 17 and 28
    // below would run past the end of a shorter table.
    ASSERT_EQ(assets.size(), 34u);
    for (std::size_t i = 0; i < assets.size(); ++i) {
        // Pads the number to three digits, so index 0 gives "status_014" and index 33 gives
        // "status_047".
        const QString id = QStringLiteral("status_%1").arg(14 + int(i), 3, 10, QLatin1Char('0'));
        EXPECT_EQ(assets[i].id, id);
        EXPECT_EQ(assets[i].icon, id + ".png");
        EXPECT_FALSE(assets[i].title.isEmpty());
    }
    EXPECT_EQ(assets.front().title, QStringLiteral("Кушаю хот-дог"));
    EXPECT_EQ(assets[17].title, QStringLiteral("В шоке")); // status_031
    EXPECT_EQ(assets[28].title, QStringLiteral("С днём рождения!")); // status_042
    EXPECT_EQ(assets.back().title, QStringLiteral("Красив!"));
}

TEST(StatusCatalogueTest, StandardStatusByIdMatchesIdOrShowInCatalogueOrder) {
    // Ids and show values are compared with case, so "DND" misses where "dnd" hits. Null and empty
    // input miss as well instead of falling back to a default.
    const std::vector<std::pair<Text, QString>> cases{
        {std::nullopt, "<none>"},
        {QString(""), "<none>"},
        {QString("xa"), "na"},     // not "lunch" or "work", which publish xa as well
        {QString("chat"), "free"}, // not "home"
        {QString("dnd"), "dnd"},   // not "occupied" or "evil"
        {QString("away"), "away"},
        {QString("lunch"), "lunch"},
        {QString("depression"), "depression"},
        {QString("DND"), "<none>"},
        {QString("offline"), "<none>"},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(idOf(standardStatusById(text)), expected) << text.value_or("<none>").toStdString();
}

// The result is a plain status, not an optional: when neither the text nor the show value is
// known, "online" comes back.
TEST(StatusCatalogueTest, ResolveStandardStatusPrefersAKnownStatusText) {
    struct Case {
        Text showOrId;
        Text statusText;
        QString expected;
    };
    // Texts are trimmed and compared without case, so "  обедаю \t" gives "lunch" where "xa" alone
    // gives "na". A blank or unknown text leaves the decision to the show value or id.
    const std::vector<Case> cases{
        {QString("xa"), QString("  обедаю \t"), "lunch"},
        {QString("xa"), std::nullopt, "na"},
        {QString("xa"), QString("   "), "na"},
        {QString("dnd"), QString("ЗЛОЙ"), "evil"},
        {QString("online"), QString("На работе"), "work"}, // the text wins over the show value
        {QString("away"), QString("просто текст"), "away"},
        {QString("home"), std::nullopt, "home"},
        {std::nullopt, QString("дома"), "home"},
        {std::nullopt, std::nullopt, "online"},
        {QString(""), std::nullopt, "online"},
        {QString("nonsense"), QString("nonsense"), "online"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(resolveStandardStatus(c.showOrId, c.statusText).id, c.expected)
            << c.showOrId.value_or("<none>").toStdString() << " / " << c.statusText.value_or("<none>").toStdString();
}

TEST(StatusCatalogueTest, XStatusAssetByIdFindsOnlyCatalogueIds) {
    EXPECT_EQ(xStatusAssetById(QString("status_047"))->title, QStringLiteral("Красив!"));
    EXPECT_EQ(idOf(xStatusAssetById(QString("status_014"))), "status_014");
    // 013 and 048 lie just outside the two ends of the table.
    EXPECT_EQ(idOf(xStatusAssetById(QString("status_013"))), "<none>");
    EXPECT_EQ(idOf(xStatusAssetById(QString("status_048"))), "<none>");
    EXPECT_EQ(idOf(xStatusAssetById(QString(""))), "<none>");
    EXPECT_EQ(idOf(xStatusAssetById(std::nullopt)), "<none>");
}

TEST(StatusCatalogueTest, XStatusAssetByTextLeavesStandardStatusTextsAlone) {
    // The whole title has to match after trimming and ignoring case: "Кушаю" is status_024, while
    // "Кушаю хот" is no match although "Кушаю хот-дог" begins with it.
    const std::vector<std::pair<Text, QString>> cases{
        {QString("Обедаю"), "<none>"},   // status_028 has this title, but it names "lunch"
        {QString(" злой "), "<none>"},   // status_032 likewise, "evil"
        {QString("На работе"), "<none>"}, // status_018 likewise, "work"
        {QString("пью кофе"), "status_015"},
        {QString("  ПЬЮ КОФЕ  "), "status_015"},
        {QString("Кушаю"), "status_024"},
        {QString("Кушаю хот"), "<none>"},
        {QString("   "), "<none>"},
        {QString(""), "<none>"},
        {std::nullopt, "<none>"},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(idOf(xStatusAssetByText(text)), expected) << text.value_or("<none>").toStdString();
}

// An explicit id may name an asset that the text alone would not give, as with status_028 and
// "Обедаю". An unknown id such as status_999 falls through to the text, where the standard status
// texts are still left out.
TEST(StatusCatalogueTest, ResolveXStatusAssetTriesTheIdFirst) {
    EXPECT_EQ(idOf(resolveXStatusAsset(QString("Пью кофе"), QString("status_020"))), "status_020");
    EXPECT_EQ(idOf(resolveXStatusAsset(QString("Обедаю"), QString("status_028"))), "status_028");
    EXPECT_EQ(idOf(resolveXStatusAsset(QString("Пью кофе"), QString("status_999"))), "status_015");
    EXPECT_EQ(idOf(resolveXStatusAsset(QString("Обедаю"), std::nullopt)), "<none>");
    EXPECT_EQ(idOf(resolveXStatusAsset(std::nullopt, std::nullopt)), "<none>");
}

TEST(StatusCatalogueTest, XStatusHoverTextJoinsWhatIsThereAndFallsBack) {
    struct Case {
        Text catalogueTitle;
        bool birthday;
        Text title;
        Text description;
        QString expected;
    };
    // Title and description are trimmed, blank ones are dropped, and the rest is joined with a
    // dash. With nothing left, the order is catalogue title, then the birthday text, then the
    // generic label; an empty catalogue title counts as absent, so the fifth row gives the
    // birthday text even though a title was passed.
    const std::vector<Case> cases{
        {QString("Пью кофе"), false, QString(" Кофе "), QString(" с молоком "), "Кофе — с молоком"},
        {QString("Пью кофе"), false, QString("Кофе"), std::nullopt, "Кофе"},
        {QString("Пью кофе"), false, QString("  "), QString("с молоком"), "с молоком"},
        {QString("Пью кофе"), true, std::nullopt, QString(""), "Пью кофе"},
        {QString(""), true, std::nullopt, std::nullopt, "День рождения"},
        {std::nullopt, true, QString(" "), QString(" "), "День рождения"},
        {std::nullopt, false, std::nullopt, std::nullopt, "X-статус"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(xStatusHoverText(c.catalogueTitle, c.birthday, c.title, c.description), c.expected);
}

} // namespace
} // namespace ostrel
