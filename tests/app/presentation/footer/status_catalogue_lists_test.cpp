/*
 * Pins the mapping from a stored status text to a standard status id, and the id, title and
 * picture path carried by the rows offered to the view.
 */
#include "presentation/footer/status_catalogue_lists.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace ostrel {
namespace {

TEST(StatusCatalogueListsTest, CurrentStatusIsTheStoredEntryElseOnline) {
    const StatusCatalogueLists catalogue;
    // The stored text may differ from the id: "chat" maps to free and "xa" to na, while an empty
    // or unknown text falls back to online.
    const std::vector<std::pair<QString, QString>> cases{
        {"", "online"}, {"away", "away"}, {"chat", "free"}, {"xa", "na"}, {"gone fishing", "online"},
    };
    for (const auto &[stored, current] : cases)
        EXPECT_EQ(catalogue.currentStandardId(stored), current) << stored.toStdString();
}

TEST(StatusCatalogueListsTest, RowsCarryIdTitleAndPicture) {
    const StatusCatalogueLists catalogue;
    // Position 6 and the last row fix the catalogue's order as well as its content.
    const QVariantMap lunch = catalogue.standardStatuses().at(6).toMap();
    EXPECT_EQ(lunch.value("id"), "lunch");
    EXPECT_EQ(lunch.value("title"), "Обедаю");
    EXPECT_EQ(lunch.value("picture"), "assets/statuses/standard/status_lunch.png");
    const QVariantMap last = catalogue.xStatusAssets().last().toMap();
    EXPECT_EQ(last.value("id"), "status_047");
    EXPECT_EQ(last.value("title"), "Красив!");
    EXPECT_EQ(last.value("picture"), "assets/statuses/xstatuses/status_047.png");
}

} // namespace
} // namespace ostrel
