/*
 * Feeds window widths and section names to the shell controller and checks what it derives from
 * them: the layout flag, the titles and the panel texts. Signals are counted beside the values,
 * because a call that leaves the derived state as it was must stay silent.
 */
#include "presentation/shell/shell_controller.h"


#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(ShellControllerTest, TheDesktopLayoutStartsAtSixHundredPixels) {
    // 599.5 shows that the width is compared unrounded; rounding would lift it to 600 and turn the
    // desktop layout on.
    const std::pair<qreal, bool> cases[] = {{600, true}, {599, false}, {599.5, false},
                                            {1100, true}, {0, false}};
    for (const auto &[width, desktop] : cases) {
        SCOPED_TRACE(width);
        EXPECT_EQ(ShellController::isDesktopWidth(width), desktop);
    }

    ShellController shell;
    int layoutChanges = 0;
    QObject::connect(&shell, &ShellController::desktopChanged, [&] { ++layoutChanges; });
    shell.setWidth(600);
    shell.setWidth(1100);
    shell.setWidth(599);
    EXPECT_FALSE(shell.desktop());
    EXPECT_EQ(layoutChanges, 2); // 0 → 600 and 1100 → 599
}

TEST(ShellControllerTest, StartsAtMessagesAndGoesToAnySection) {
    ShellController shell;
    EXPECT_EQ(shell.section(), QStringLiteral("messages"));
    EXPECT_TRUE(shell.isMessages());
    EXPECT_EQ(shell.panelText(), QString());

    int changes = 0;
    QObject::connect(&shell, &ShellController::sectionChanged, [&] { ++changes; });
    shell.go(QStringLiteral("mail"));
    EXPECT_EQ(shell.section(), QStringLiteral("mail"));
    EXPECT_FALSE(shell.isMessages());
    EXPECT_TRUE(shell.comingSoon());
    EXPECT_EQ(shell.headerTitle(), QStringLiteral("Mail"));
    EXPECT_EQ(shell.panelText(), QString::fromUtf8("Mail — coming soon"));
    EXPECT_EQ(shell.landingText(), QStringLiteral("Mail (coming soon)."));

    shell.go(QStringLiteral("mail"));    // already there
    shell.go(QStringLiteral("nowhere")); // not a section
    EXPECT_EQ(shell.section(), QStringLiteral("mail"));
    // Only the step from messages to mail counts; the repeated and the unknown name both leave the
    // section alone without a signal.
    EXPECT_EQ(changes, 1);

    // The flag and the text are separate: comingSoon() is false for Settings, yet its panel has
    // its own wording, without the dash used for Mail.
    shell.go(ShellView::Settings);
    EXPECT_FALSE(shell.comingSoon());
    EXPECT_EQ(shell.panelText(), QStringLiteral("Settings coming soon"));
}

} // namespace
} // namespace ostrel
