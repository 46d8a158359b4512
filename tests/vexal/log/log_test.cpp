/*
 * Checks how log events become coloured lines, which logger is current, and when text is produced
 * at all. Most tests collect the sink's output in memory and compare the escape sequences in it.
 * Constructing a logger makes it the current one, so the order in which loggers are created and
 * destroyed matters in these tests.
 */
#include "vexal/log/ansi_pen.h"
#include "vexal/log/log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using vexal::AnsiPen;
using vexal::Log;
using vexal::LogEvent;
using vexal::LogLevel;

namespace {

// The sink holds the address of this object, so it must stay where it was built. The lines are
// declared before the logger, so they exist before it and outlast it.
struct CapturedLog {
    std::vector<std::string> lines;
    Log log{[this](std::string_view line) { lines.emplace_back(line); }};
};

TEST(Log, WritesOneColouredTimeStampedLinePerEvent) {
    // Passing the time in makes the line predictable, and its small values show the zero padding.
    const QString line = Log::formatLine({"hello", LogLevel::Info}, QTime(9, 5, 7, 42));
    EXPECT_EQ(line, "[Vexal] \x1b[38;5;9m09:05:07.042\x1b[0m \x1b[38;5;10mhello\x1b[0m");
}

TEST(Log, GivesEveryLevelItsOwnColourAndPrintsDebugToo) {
    CapturedLog captured;
    captured.log.error("e");
    captured.log.warning("w");
    captured.log.info("i");
    captured.log.debug("d");
    ASSERT_EQ(captured.lines.size(), 4u);
    const std::vector<std::string> expected{"\x1b[38;5;1me", "\x1b[38;5;208mw", "\x1b[38;5;10mi", "\x1b[38;5;4md"};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Lines reach the sink with a newline after the colour reset, which formatLine alone does
        // not add.
        EXPECT_NE(captured.lines[i].find(expected[i] + "\x1b[0m\n"), std::string::npos) << captured.lines[i];
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(captured.lines[i].rfind("[Vexal] ", 0), 0u);
    }
}

TEST(Log, TheNewestLiveLoggerIsCurrent) {
    CapturedLog first;
    {
        CapturedLog second;
        Log::current().info("to second");
        EXPECT_TRUE(first.lines.empty());
        ASSERT_EQ(second.lines.size(), 1u);
    }
    Log::current().info("back to first");
    // One line in total: the message sent while the second logger lived did not arrive here as
    // well.
    EXPECT_EQ(first.lines.size(), 1u);
}

TEST(Log, OutOfOrderDestructionNeverLeavesADanglingLogger) {
    auto older = std::make_unique<CapturedLog>();
    CapturedLog newer;
    // Destroys a logger that is not the current one; the newer must stay current.
    older.reset();
    Log::current().info("x");
    EXPECT_EQ(newer.lines.size(), 1u);
}

TEST(Log, LazyTextIsWrittenLikeAnyOtherLine) {
    CapturedLog lazy;
    lazy.log.debug([] { return QStringLiteral("[STANZA_RX] Router -> no handler for iq"); });
    lazy.log.error([] { return QStringLiteral("e"); });
    ASSERT_EQ(lazy.lines.size(), 2u);
    EXPECT_NE(lazy.lines[0].find("\x1b[38;5;4m[STANZA_RX] Router -> no handler for iq\x1b[0m\n"), std::string::npos);
    EXPECT_NE(lazy.lines[1].find("\x1b[38;5;1me\x1b[0m\n"), std::string::npos);
}

TEST(Log, LevelsTurnedOffAreNeitherFormattedNorWritten) {
    CapturedLog captured;
    captured.log.setEnabled(LogLevel::Debug, false);
    // Counts calls of the text maker, which shows that a disabled level does not even build its
    // text.
    int made = 0;
    captured.log.debug([&] {
        ++made;
        return QStringLiteral("d");
    });
    captured.log.debug("d");
    EXPECT_EQ(made, 0);
    EXPECT_TRUE(captured.lines.empty());
    EXPECT_FALSE(captured.log.isEnabled(LogLevel::Debug));
    captured.log.info("still written");
    EXPECT_EQ(captured.lines.size(), 1u);
    captured.log.setEnabled(LogLevel::Debug, true);
    captured.log.debug("d");
    EXPECT_EQ(captured.lines.size(), 2u);
}

TEST(Log, ALoggerWithoutASinkWantsNothing) {
    // An empty sink makes even the error level report itself disabled.
    Log silent{Log::Sink{}};
    int made = 0;
    silent.error([&] {
        ++made;
        return QStringLiteral("e");
    });
    silent.info("i");
    EXPECT_EQ(made, 0);
    EXPECT_FALSE(silent.isEnabled(LogLevel::Error));
}

TEST(AnsiPen, ClampsColoursAndWritesTheBackgroundOnce) {
    EXPECT_EQ(AnsiPen(300).foreground(), 255);
    EXPECT_EQ(AnsiPen(-4).foreground(), 0);
    // With both colours set, a single reset ends them.
    EXPECT_EQ(AnsiPen(202, 17).write(u"t"), "\x1b[38;5;202m\x1b[48;5;17mt\x1b[0m");
}

} // namespace
