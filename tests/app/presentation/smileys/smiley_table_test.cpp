/*
 * Pins the contents of the built-in smiley table: order, timing, pixel rows and the colours left
 * after each frame's overrides. Faces are reached either by position or through findSmiley, and
 * both ways must lead to the same entries. Pixel rows are strings with one letter per cell, which
 * the frame's own palette turns into colours, so shape and colour are tested apart.
 */
#include "presentation/smileys/smiley.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(SmileyTableTest, HoldsTheFacesInPickerOrderWithTheirTiming) {
    struct Row {
        const char *code;
        size_t frames;
        int frameMs;
        bool animates;
        int interval;
    };
    // frameMs is the stored value and interval the one derived from it. They differ only for
    // smile-static, which stores 0 but reports 300.
    const std::vector<Row> expected{
        {"smile", 4, 300, true, 300},        {"laugh", 2, 240, true, 240}, {"wink", 2, 320, true, 320},
        {"heart", 2, 420, true, 420},        {"cool", 2, 300, true, 300},
        {"smile-static", 1, 0, false, 300},
    };
    // Fatal because both tables are indexed with the same i below.
    ASSERT_EQ(kSmileys().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const Smiley &smiley = kSmileys()[i];
        SCOPED_TRACE(expected[i].code);
        EXPECT_EQ(smiley.code, QLatin1String(expected[i].code));
        EXPECT_EQ(smiley.frames.size(), expected[i].frames);
        EXPECT_EQ(smiley.frameMs, expected[i].frameMs);
        EXPECT_EQ(smileyAnimates(smiley), expected[i].animates);
        EXPECT_EQ(smileyFrameInterval(smiley), expected[i].interval);
        // Comparing addresses shows that the lookup returns the table's own entry. It also catches
        // a duplicate code, since one code can lead to only one address.
        EXPECT_EQ(findSmiley(smiley.code), &smiley);
    }
    EXPECT_EQ(findSmiley(u"Smile"), nullptr);
    EXPECT_EQ(findSmiley(u"frown"), nullptr);
}

TEST(SmileyTableTest, AStillFaceWithoutTimingFallsBackTo300Ms) {
    // Together with the 0 of smile-static, the -5 shows that the fallback covers negative timing
    // as well as zero.
    Smiley still{QStringLiteral("x"), {sm({})}, -5};
    EXPECT_EQ(smileyFrameInterval(still), 300);
    EXPECT_FALSE(smileyAnimates(still));
}

TEST(SmileyTableTest, SmileAlternatesTheOpenFaceAndTheBlink) {
    const QStringList frameA{"..aaaa....", ".ayyyyya..", "ayywyywya.", "ayyyyyyya.", "aywyaywya.",
                             "ayyyyyyya.", ".ayywyya..", ".ayyyyyya.", "..ayyya...", "...aaa...."};
    const Smiley &smile = *findSmiley(u"smile");
    EXPECT_EQ(smile.frames[0].rows, frameA);
    EXPECT_EQ(smile.frames[2].rows, frameA);
    // The blink differs from A only in row 5.
    QStringList frameB = frameA;
    // Index 4 is the row with the eyes, "aywyaywya.". Counting columns from 0, the blink paints
    // the w cells in 2 and 6 and the a cell in 4 with the face colour.
    frameB[4] = QStringLiteral("ayyyyyyya.");
    EXPECT_EQ(smile.frames[1].rows, frameB);
    EXPECT_EQ(smile.frames[3].rows, frameB);
    EXPECT_EQ(findSmiley(u"smile-static")->frames[0].rows, frameB);
}

TEST(SmileyTableTest, EveryFrameKeepsTheSharedOutlineRows) {
    for (const Smiley &smiley : kSmileys()) {
        for (const PixelSprite &frame : smiley.frames) {
            SCOPED_TRACE(smiley.code.toStdString());
            EXPECT_EQ(frame.gridSize, 10);
            // Fatal, so that rows[9] below exists. Rows 2 to 6 and row 8 are checked for length
            // only, which leaves them free to differ between faces.
            ASSERT_EQ(frame.rows.size(), 10);
            for (const QString &row : frame.rows)
                EXPECT_EQ(row.size(), 10);
            EXPECT_EQ(frame.rows[0], QLatin1String("..aaaa...."));
            EXPECT_EQ(frame.rows[1], QLatin1String(".ayyyyya.."));
            EXPECT_EQ(frame.rows[7], QLatin1String(".ayyyyyya."));
            EXPECT_EQ(frame.rows[9], QLatin1String("...aaa...."));
        }
    }
}

TEST(SmileyTableTest, PalettesFollowTheOverrides) {
    struct Row {
        const char *code;
        size_t frame;
        const char *outline;
        const char *face;
        const char *eyes;
    };
    const std::vector<Row> cases{
        // Only the heart's first frame has red eyes and mouth.
        {"heart", 0, "#2b2b2b", "#f5c518", "#ff5252"},
        {"heart", 1, "#2b2b2b", "#f5c518", "#ffffff"},
        {"cool", 0, "#a3e635", "#f5c518", "#2b2b2b"},
        {"cool", 1, "#a3e635", "#f5c518", "#2b2b2b"},
        {"smile", 0, "#2b2b2b", "#f5c518", "#ffffff"},
        {"laugh", 1, "#2b2b2b", "#f5c518", "#ffffff"},
    };
    for (const Row &row : cases) {
        SCOPED_TRACE(std::string(row.code) + " frame " + std::to_string(row.frame));
        // Each frame carries its own merged palette, so an override can apply to a single frame:
        // the heart's w is red in frame 0 and white again in frame 1, while cool changes a and w
        // in both.
        const SpritePalette &palette = findSmiley(QString::fromLatin1(row.code))->frames[row.frame].palette;
        EXPECT_EQ(palette.value(QLatin1Char('a')), QLatin1String(row.outline));
        EXPECT_EQ(palette.value(QLatin1Char('y')), QLatin1String(row.face));
        EXPECT_EQ(palette.value(QLatin1Char('w')), QLatin1String(row.eyes));
    }
}

} // namespace
} // namespace ostrel
