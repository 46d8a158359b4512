/*
 * Checks the user search behind the search field: when it asks the directory, what it shows
 * meanwhile and which answers it accepts. The search goes through the chat view model to a
 * scripted directory, which holds each query open until the test answers or fails it. That lets a
 * test look at the state between question and answer, and answer queries out of order. search()
 * asks at once, while query() waits for a pause in typing, so only the last test needs the event
 * loop.
 */
#include "presentation/search/user_search.h"

#include "vexal/async/completion.h"
#include "wait_until.h"

#include <QElapsedTimer>
#include <QMap>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace ostrel {
namespace {

using Answer = vexal::Completion<QList<UserSearchResult>>;

// A user directory that answers each query only when the test says so.
struct ScriptedDirectory {
    // Queries in the order they came in, repeats included, so a test sees what was asked and how
    // often.
    QStringList asked;
    QMap<QString, Answer> answers;

    QCoro::Task<QList<UserSearchResult>> search(QString query) {
        // A QCoro task starts running when it is called, so the query is recorded before search()
        // returns and tests can check it without waiting.
        asked.append(query);
        // The coroutine waits on its own copy, so it doesn't hold on to an entry of the map while
        // it is suspended. Completing the entry in the map must still wake the copy; answer()
        // relies on that.
        const Answer answer = answers[query];
        co_return co_await answer;
    }

    // The waiting search resumes within this call. Tests check its results on the very next line,
    // with no event loop running in between.
    void answer(const QString &query, QList<UserSearchResult> found) { answers[query].complete(std::move(found)); }
};

UserSearchResult match(const QString &jid, std::optional<QString> name = std::nullopt) {
    return UserSearchResult{jid, std::move(name)};
}

QVariantMap row(const QString &jid, const QString &label, const QString &initial) {
    return {{"jid", jid}, {"label", label}, {"initial", initial}};
}

class UserSearchTest : public ::testing::Test {
protected:
    // All members are built before this body runs, so the chat is complete when the search
    // receives its address.
    UserSearchTest() { search->setChat(&chat); }

    // Must stay declared before chat, whose initializer copies this pointer into the searchUsers
    // function. Sharing it keeps the directory alive for as long as that function exists.
    std::shared_ptr<ScriptedDirectory> directory = std::make_shared<ScriptedDirectory>();
    ChatViewModel chat{ChatViewModel::Services{
        .dispatch = [](ChatEvent) {},
        .closeChat = [] {},
        .sendChatState = [](const QString &, const QString &) {},
        .searchUsers = [directory = directory](QString query) { return directory->search(std::move(query)); },
        .uploadHost = QString(),
    }};
    // Held by pointer so that a test can destroy the search while a query is still open.
    std::unique_ptr<UserSearch> search = std::make_unique<UserSearch>();
};

TEST_F(UserSearchTest, OneCharacterShowsNeitherProgressNorNoMatchesAndAsksNoOne) {
    // The length counts after trimming: " a " is three characters long but only one remains, too
    // few to search for.
    for (const QString text : {"a", " a ", "", "   "}) {
        search->search(text);
        EXPECT_FALSE(search->searching()) << text.toStdString();
        EXPECT_FALSE(search->showsNoMatches()) << text.toStdString();
    }
    EXPECT_TRUE(directory->asked.isEmpty());
}

TEST_F(UserSearchTest, TwoCharactersShowProgressThenTheMatchesWithTheirLabels) {
    QSignalSpy results(search.get(), &UserSearch::resultsChanged);
    search->search(QStringLiteral("  al "));
    EXPECT_EQ(directory->asked, QStringList{"al"});
    EXPECT_TRUE(search->searching());
    EXPECT_FALSE(search->showsNoMatches());

    // The three matches cover the label rules: a given name is trimmed, a missing name gives the
    // part of the jid before the @, and a name that is itself an address is not shown in full.
    directory->answer("al", {match("alice@ostrel.chat", QStringLiteral(" Alice Liddell ")), match("albert@ostrel.chat"),
                             match("al@ostrel.chat", QStringLiteral("al@elsewhere.org"))});
    EXPECT_FALSE(search->searching());
    EXPECT_FALSE(search->showsNoMatches());
    EXPECT_EQ(results.count(), 1);
    EXPECT_EQ(search->results(), (QVariantList{row("alice@ostrel.chat", "Alice Liddell", "A"),
                                               row("albert@ostrel.chat", "albert", "A"),
                                               row("al@ostrel.chat", "al", "A")}));
}

TEST_F(UserSearchTest, TwoCharactersWithNoMatchShowProgressThenNoMatches) {
    QSignalSpy noMatches(search.get(), &UserSearch::showsNoMatchesChanged);
    search->search(QStringLiteral("zq"));
    EXPECT_TRUE(search->searching());
    EXPECT_FALSE(search->showsNoMatches());
    directory->answer("zq", {});
    EXPECT_FALSE(search->searching());
    EXPECT_TRUE(search->showsNoMatches());
    // One signal in all. Results are empty while the search is under way too, but that must not
    // count as no matches yet.
    EXPECT_EQ(noMatches.count(), 1);
}

TEST_F(UserSearchTest, AnAnswerToAnOlderQueryIsDropped) {
    search->search(QStringLiteral("al"));
    search->search(QStringLiteral("ali"));
    // The older query is answered while the newer one is open. It must neither fill the results
    // nor end the progress of "ali".
    directory->answer("al", {match("albert@ostrel.chat")});
    EXPECT_TRUE(search->searching());
    EXPECT_TRUE(search->results().isEmpty());

    directory->answer("ali", {match("alice@ostrel.chat")});
    EXPECT_EQ(search->results(), (QVariantList{row("alice@ostrel.chat", "alice", "A")}));
    EXPECT_FALSE(search->searching());
}

TEST_F(UserSearchTest, ShorteningToOneCharacterClearsTheMatchesButKeepsTheLastQuery) {
    search->search(QStringLiteral("al"));
    directory->answer("al", {match("alice@ostrel.chat")});
    // Too short to ask for, so "a" never reaches the directory; the list of queries at the end
    // holds "al" twice and nothing else.
    search->search(QStringLiteral("a"));
    EXPECT_TRUE(search->results().isEmpty());
    EXPECT_FALSE(search->searching());
    EXPECT_EQ(search->lastQuery(), "al");

    // The same query again searches without flashing the progress bar.
    search->search(QStringLiteral("al"));
    EXPECT_FALSE(search->searching());
    EXPECT_EQ(directory->asked, (QStringList{"al", "al"}));
}

TEST_F(UserSearchTest, AnAnswerArrivingAfterTheSearchIsGoneIsDropped) {
    search->search(QStringLiteral("al"));
    // The query is still suspended here. The chat and the directory live on, so the answer does
    // arrive, and the test passes if nothing touches the destroyed search.
    search.reset();
    directory->answer("al", {match("alice@ostrel.chat")});
    SUCCEED();
}

TEST_F(UserSearchTest, AFailedSearchReadsAsNoMatches) {
    search->search(QStringLiteral("al"));
    // answer() can only deliver results, so the failure goes straight to the map entry. The
    // exception must end the progress and not escape to the caller.
    directory->answers["al"].fail(std::make_exception_ptr(std::runtime_error("directory unreachable")));
    EXPECT_FALSE(search->searching());
    EXPECT_TRUE(search->showsNoMatches());
}

TEST_F(UserSearchTest, TypingSearchesOnlyTheLastTextOnceItPauses) {
    QElapsedTimer clock;
    clock.start();
    search->query(QStringLiteral("a"));
    search->query(QStringLiteral("al"));
    search->query(QStringLiteral("ali"));
    EXPECT_TRUE(directory->asked.isEmpty());
    EXPECT_FALSE(search->searching());
    // The pause is timed by the event loop, so the test has to let it run. The clock started
    // before the first keystroke, which makes the debounce time a lower limit for what it shows.
    testing::waitUntil([&] { return !directory->asked.isEmpty(); });
    EXPECT_GE(clock.elapsed(), UserSearch::kDebounceMilliseconds);
    EXPECT_EQ(directory->asked, QStringList{"ali"});
    EXPECT_TRUE(search->searching());
}

} // namespace
} // namespace ostrel
