#include "presentation/shell/phone_slide.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using phone_slide::Change;

TEST(PhoneSlideTest, DragMovesTheSlideByTheShareOfTheWidthWithinBounds) {
    struct Case {
        double slide, dx, width, expected;
    };
    const Case cases[] = {
        {1.0, 100, 400, 0.75},  // rightward drag pulls the conversation away
        {0.5, -100, 400, 0.75}, // leftward drag brings it back
        {0.2, 400, 400, 0.0},   // clamped at closed
        {0.9, -400, 400, 1.0},  // clamped at open
        {0.7, 50, 0, 0.7},      // no width yet: stays
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.slide << " " << c.dx << " " << c.width);
        EXPECT_DOUBLE_EQ(phone_slide::dragUpdate(c.slide, c.dx, c.width), c.expected);
    }
}

TEST(PhoneSlideTest, DragEndClosesWhenMostlyAwayOrFlungRight) {
    struct Case {
        double slide, velocityX;
        bool closes;
    };
    const Case cases[] = {
        {0.6, 100, false},  // slow, mostly open: slides back in
        {0.55, 0, false},   // the boundary stays open
        {0.54, 0, true},    // below it closes
        {0.9, 701, true},   // a fling closes wherever the slide stands
        {0.9, 700, false},  // exactly the threshold is not a fling
        {0.3, -900, true},  // a leftward fling does not save a mostly closed one
        {0.8, -900, false}, // nor close an open one
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.slide << " " << c.velocityX);
        EXPECT_EQ(phone_slide::closesOnDragEnd(c.slide, c.velocityX), c.closes);
    }
}

TEST(PhoneSlideTest, ActiveConversationChangesAnimateOnlyAFreshOpen) {
    const QString none;
    const QString alice = QStringLiteral("alice@ostrel.chat");
    const QString bob = QStringLiteral("bob@ostrel.chat");
    struct Case {
        QString previous, next;
        qint64 ms;
        Change expected;
    };
    const Case cases[] = {
        {none, alice, 2000, Change::AnimateOpen},
        {none, alice, 499, Change::JumpOpen}, // restored with the window: shown at once
        {none, alice, 500, Change::AnimateOpen},
        {alice, bob, 2000, Change::JumpOpen},
        {alice, none, 2000, Change::JumpClosed},
        {alice, alice, 2000, Change::None},
        {none, none, 0, Change::None},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.previous.toStdString() << " -> "
                                        << c.next.toStdString() << " at " << c.ms);
        EXPECT_EQ(phone_slide::onActiveChange(c.previous, c.next, c.ms), c.expected);
    }
}

TEST(PhoneSlideTest, OnlyAShownConversationCanBeSlidAway) {
    EXPECT_TRUE(phone_slide::canClose(true, 1.0));
    EXPECT_TRUE(phone_slide::canClose(true, 0.1));
    EXPECT_FALSE(phone_slide::canClose(true, 0.0));
    EXPECT_FALSE(phone_slide::canClose(false, 1.0));
    EXPECT_EQ(phone_slide::initialSlide(true), 1.0);
    EXPECT_EQ(phone_slide::initialSlide(false), 0.0);
}

TEST(PhoneSlideTest, TheViewObjectSkipsTheAnimationRightAfterItsCreation) {
    PhoneSlide slide;
    EXPECT_EQ(slide.activeChange(QString(), QStringLiteral("alice@ostrel.chat")),
              QStringLiteral("open"));
    EXPECT_EQ(slide.activeChange(QStringLiteral("alice@ostrel.chat"), QString()),
              QStringLiteral("closed"));
}

} // namespace
} // namespace ostrel
