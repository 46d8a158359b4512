/*
 * Checks the smiley table in the form the views receive it: string codes, plain numbers, and a
 * text split into a list of maps. A code the table lacks gives neutral answers, zero frames and no
 * animation, so a view can ask without checking first.
 */
#include "presentation/smileys/smiley_catalogue.h"

#include <QVariantMap>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(SmileyCatalogueTest, GivesTheViewsTheTableAndTheRunsOfAText) {
    const SmileyCatalogue catalogue;
    EXPECT_EQ(catalogue.codes(), (QStringList{"smile", "laugh", "wink", "heart", "cool", "smile-static"}));
    EXPECT_EQ(catalogue.frameCount(QStringLiteral("smile")), 4);
    EXPECT_EQ(catalogue.frameCount(QStringLiteral("frown")), 0);
    EXPECT_TRUE(catalogue.animates(QStringLiteral("wink")));
    EXPECT_FALSE(catalogue.animates(QStringLiteral("smile-static")));
    EXPECT_FALSE(catalogue.animates(QStringLiteral("frown")));
    EXPECT_EQ(catalogue.frameInterval(QStringLiteral("laugh")), 240);
    EXPECT_EQ(catalogue.frameInterval(QStringLiteral("smile-static")), 300);

    const QVariantList runs = catalogue.runs(QStringLiteral("hi :smile: :Smile:"));
    ASSERT_EQ(runs.size(), 3);
    const auto run = [&](int i) { return runs[i].toMap(); };
    EXPECT_EQ(run(0), (QVariantMap{{"smiley", false}, {"text", "hi "}}));
    EXPECT_EQ(run(1), (QVariantMap{{"smiley", true}, {"text", "smile"}}));
    // The blank after the face and the token with the capital letter form one text run, since a
    // rejected token is not split off.
    EXPECT_EQ(run(2), (QVariantMap{{"smiley", false}, {"text", " :Smile:"}}));
}

} // namespace
} // namespace ostrel
