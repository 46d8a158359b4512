/*
 * Checks the functions that produce the texts of the conversation list: names, initials, subtitles
 * and times. They take a chat state, a session or a plain value and return a string, so no model
 * is involved. The name and subtitle tests are about precedence, that is, which source wins when
 * several could apply.
 */
#include "presentation/models/roster_text.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(RosterTextTest, NamesForTheStateFollowTheSessionsAndTheOwnAddress) {
    ChatState state;
    state.ownJid = QStringLiteral("me@x.org");
    ChatSession bob;
    bob.remoteJid = QStringLiteral("bob@x.org");
    bob.displayName = QStringLiteral("Bob");
    state.sessions = {bob};
    EXPECT_EQ(displayNameFor(state, std::nullopt), "");
    EXPECT_EQ(displayNameFor(state, QStringLiteral("me@x.org")), "Saved messages");
    EXPECT_EQ(displayNameFor(state, QStringLiteral("bob@x.org")), "Bob");
    EXPECT_EQ(displayNameFor(state, QStringLiteral("zoe@x.org")), "zoe");
    EXPECT_EQ(ownName(state), "me");
    // A state with no own address still gives a name to show.
    EXPECT_EQ(ownName(ChatState{}), "Ostrel");
    EXPECT_EQ(initialOf(QStringLiteral("élan")), "É");
    // An empty name gives a question mark, so an avatar is never left blank. The case above shows
    // that upper-casing reaches beyond ASCII letters.
    EXPECT_EQ(initialOf(QString()), "?");
}

TEST(RosterTextTest, TheSubtitleTakesTheFirstThatApplies) {
    struct Case {
        const char *what;
        bool isSelf;
        std::optional<QString> last;
        bool fromMe;
        std::optional<QString> chatState;
        bool online;
        std::optional<QString> standardId;
        QString expected;
    };
    // Several cases also fill in a source that must lose. "typing wins" has a last message and is
    // online; "last message" is online as well; "offline" has a status id that counts only while
    // the contact is online.
    const std::vector<Case> cases{
        {"own note", true, QStringLiteral("milk"), true, std::nullopt, false, std::nullopt, "You: milk"},
        {"own, empty", true, QStringLiteral(""), false, std::nullopt, false, std::nullopt, "Write a note…"},
        {"typing wins", false, QStringLiteral("hi"), false, QStringLiteral("composing"), true, std::nullopt, "typing"},
        {"last message", false, QStringLiteral("hi"), true, std::nullopt, true, std::nullopt, "You: hi"},
        {"online, status", false, std::nullopt, false, std::nullopt, true, QStringLiteral("away"), "Отошёл"},
        {"online, none", false, std::nullopt, false, std::nullopt, true, std::nullopt, "В сети"},
        {"offline", false, std::nullopt, false, std::nullopt, false, QStringLiteral("away"), "offline"},
    };
    for (const auto &c : cases) {
        ChatSession s;
        s.remoteJid = QStringLiteral("p@x.org");
        s.lastMessage = c.last;
        s.lastMessageFromMe = c.fromMe;
        s.chatState = c.chatState;
        s.isOnline = c.online;
        s.standardId = c.standardId;
        EXPECT_EQ(rosterSubtitle(s, c.isSelf), c.expected) << c.what;
    }
}

TEST(RosterTextTest, RosterTimeIsTheLocalTimeOfDay) {
    // The time is built as local and read back as local, so the result is the same in any time
    // zone. Both 7 and 4 must be padded to two digits.
    const QDateTime at(QDate(2024, 3, 5), QTime(7, 4), Qt::LocalTime);
    EXPECT_EQ(rosterTime(at.toMSecsSinceEpoch()), "07:04");
}

} // namespace
} // namespace ostrel
