#include "presentation/chat/composer_rules.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(ComposerRulesTest, HintTakesTheFirstThatApplies) {
    EXPECT_EQ(composerHint(true, true, true, QStringLiteral("Bob")), "Write a note…");
    EXPECT_EQ(composerHint(false, true, true, QStringLiteral("Bob")), "Edit message…");
    EXPECT_EQ(composerHint(false, false, true, QStringLiteral("Bob")), "Reply to Bob…");
    EXPECT_EQ(composerHint(false, false, false, QStringLiteral("Bob")), "Message Bob");
}

TEST(ComposerRulesTest, OnlyTextThatIsNotBlankCanBeSent) {
    EXPECT_FALSE(canSend(QString()));
    EXPECT_FALSE(canSend(QStringLiteral("  \t\n ")));
    EXPECT_TRUE(canSend(QStringLiteral(" a ")));
    EXPECT_EQ(typingNoticeFor(QString()), "paused");
    EXPECT_EQ(typingNoticeFor(QStringLiteral(" ")), "composing");
}

TEST(ComposerRulesTest, EscapeDismissesTheInnermostFirst) {
    using E = ComposerEscape;
    struct Case {
        bool menu, recording, editing, replying;
        ComposerEscape action;
    };
    const std::vector<Case> cases{
        {true, true, true, true, E::CloseMenu},      {false, true, true, true, E::CancelRecording},
        {false, false, true, true, E::CancelEdit},   {false, false, false, true, E::CancelReply},
        {false, false, false, false, E::NotMine},
    };
    for (const auto &c : cases)
        EXPECT_EQ(composerEscape(c.menu, c.recording, c.editing, c.replying), c.action)
            << c.menu << c.recording << c.editing << c.replying;
}

TEST(ComposerRulesTest, TypingAnywhereTakesOnlyPlainCharacters) {
    const GlobalKey plain{QStringLiteral("a")};
    EXPECT_TRUE(takesGlobalKey(plain));
    EXPECT_TRUE(takesGlobalKey(GlobalKey{QStringLiteral("ё")}));
    EXPECT_TRUE(takesGlobalKey(GlobalKey{QStringLiteral("😀")}));
    EXPECT_TRUE(takesGlobalKey(GlobalKey{QStringLiteral(" ")}));
    const std::vector<std::pair<const char *, GlobalKey>> refused{
        {"release", {QStringLiteral("a"), false}},
        {"control held", {QStringLiteral("a"), true, true}},
        {"field has focus", {QStringLiteral("a"), true, false, true}},
        {"another field has focus", {QStringLiteral("a"), true, false, false, true}},
        {"dialog open", {QStringLiteral("a"), true, false, false, false, true}},
        {"recording", {QStringLiteral("a"), true, false, false, false, false, true}},
        {"no text", {QString()}},
        {"tab", {QStringLiteral("\t")}},
        {"escape", {QString(QChar(27))}},
        {"delete", {QString(QChar(127))}},
    };
    for (const auto &[what, key] : refused)
        EXPECT_FALSE(takesGlobalKey(key)) << what;
}

TEST(ComposerRulesTest, InsertionReplacesTheSelection) {
    struct Case {
        const char *what;
        QString text;
        qsizetype start, end;
        QString expected;
        qsizetype cursor;
    };
    const QString smiley = QStringLiteral(":smile:");
    const std::vector<Case> cases{
        {"no selection appends", "hi ", -1, -1, "hi :smile:", 10},
        {"at the cursor", "ab", 1, 1, "a:smile:b", 8},
        {"over a selection", "abcd", 1, 3, "a:smile:d", 8},
        {"backwards selection", "abcd", 3, 1, "a:smile:d", 8},
        {"beyond the text", "ab", 9, 12, "ab:smile:", 9},
    };
    for (const auto &c : cases) {
        const FieldEdit edit = insertIntoField(c.text, c.start, c.end, smiley);
        EXPECT_EQ(edit.text, c.expected) << c.what;
        EXPECT_EQ(edit.cursor, c.cursor) << c.what;
    }
}

} // namespace
} // namespace ostrel
