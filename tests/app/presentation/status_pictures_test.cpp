/*
 * Checks how statuses turn into picture paths, comparing path strings only. Catalogue entries map
 * straight to a path built from their id, while free input, an optional id or a keyword, goes
 * through a lookup that answers with the online picture when nothing fits.
 */
#include "presentation/status_pictures.h"

#include "domain/status_catalogue.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

namespace ostrel {
namespace {

TEST(StatusPicturesTest, EveryCatalogueEntryHasItsPicture) {
    for (const auto &status : standardStatuses())
        EXPECT_EQ(standardStatusPicture(status), "assets/statuses/standard/status_" + status.id + ".png");
    for (const auto &asset : xStatusAssets())
        EXPECT_EQ(xStatusPicture(asset), "assets/statuses/xstatuses/" + asset.id + ".png");
    EXPECT_EQ(birthdayBalloonPicture(), "assets/statuses/xstatuses/brth_bl.png");
}

// A missing id is treated like an unknown one. "xa" is a known id here and shares the picture of
// "na".
TEST(StatusPicturesTest, StandardIconByIdFallsBackToOnline) {
    EXPECT_EQ(standardIconById(QString("evil")), "assets/statuses/standard/status_evil.png");
    EXPECT_EQ(standardIconById(QString("xa")), "assets/statuses/standard/status_na.png");
    EXPECT_EQ(standardIconById(QString("nonsense")), "assets/statuses/standard/status_online.png");
    EXPECT_EQ(standardIconById(std::nullopt), "assets/statuses/standard/status_online.png");
}

TEST(StatusPicturesTest, StandardStatusIconMapsKeywords) {
    // Keywords follow their own mapping: "free" and "chat" count as online, and "xa", known as an
    // id, falls back to online here. An unlisted keyword such as "../secret" never becomes part of
    // the path.
    const std::vector<std::pair<QString, QString>> cases{
        {"online", "online"}, {"free", "online"},     {"chat", "online"},      {"offline", "offline"},
        {"invisible", "offline"}, {"away", "away"},   {"dnd", "dnd"},          {"na", "na"},
        {"occupied", "occupied"}, {"lunch", "lunch"}, {"work", "work"},        {"home", "home"},
        {"evil", "evil"},     {"depression", "depression"}, {"xa", "online"},  {"", "online"},
        {"../secret", "online"},
    };
    for (const auto &[keyword, key] : cases)
        EXPECT_EQ(standardStatusIcon(keyword), "assets/statuses/standard/status_" + key + ".png")
            << keyword.toStdString();
}

} // namespace
} // namespace ostrel
