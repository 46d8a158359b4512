/*
 * Checks how decodePgpReply turns a JSON reply into its data text or a PgpException, and that it
 * gives the reply block back in both cases. The helper reply allocates a block and enters it in a
 * shared map, countingRelease counts and frees it, and TearDown then expects a count of one for
 * each entry.
 */
#include "crypto/pgp_exception.h"
#include "crypto/pgp_reply.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>

namespace ostrel {
namespace {

// Replies handed out like the library does, and each release counted.
std::map<char *, int> released;

char *reply(const char *text) {
    auto *block = static_cast<char *>(std::malloc(std::strlen(text) + 1));
    std::strcpy(block, text);
    // Entering a zero makes a block that is not released visible in TearDown. It also restarts the
    // count when malloc hands out a freed address again.
    released[block] = 0;
    return block;
}

void countingRelease(char *block) {
    ++released[block];
    std::free(block);
}

class PgpReplyTest : public ::testing::Test {
protected:
    void SetUp() override { released.clear(); }
    void TearDown() override {
        for (const auto &[block, count] : released)
            EXPECT_EQ(count, 1) << "every reply is released exactly once";
    }

    static QString failureOf(const char *text) {
        try {
            decodePgpReply(reply(text), countingRelease);
        } catch (const PgpException &error) {
            return error.text();
        }
        // FAIL would not compile here, since it returns without a value and this function answers
        // a QString.
        ADD_FAILURE() << "no failure for " << text;
        return {};
    }
};

TEST_F(PgpReplyTest, SuccessAnswersDataOrEmptyText) {
    EXPECT_EQ(decodePgpReply(reply(R"({"ok":true,"data":"armoured"})"), countingRelease), "armoured");
    EXPECT_EQ(decodePgpReply(reply(R"({"ok":true})"), countingRelease), "");
    EXPECT_EQ(decodePgpReply(reply(R"({"ok":true,"data":"Привет"})"), countingRelease), QStringLiteral("Привет"));
}

TEST_F(PgpReplyTest, FailuresCarryTheLibraryTextOrAFallback) {
    EXPECT_EQ(failureOf(R"({"ok":false,"error":"signature not valid"})"), "signature not valid");
    EXPECT_EQ(failureOf(R"({"ok":false})"), "OpenPGP: unknown error");
    // Only the JSON boolean counts as success: the string "yes" is a failure even with data beside
    // it.
    EXPECT_EQ(failureOf(R"({"ok":"yes","data":"x"})"), "OpenPGP: unknown error");
    EXPECT_EQ(failureOf(R"({"data":"x"})"), "OpenPGP: unknown error");
}

TEST_F(PgpReplyTest, MalformedRepliesFailAndAreStillReleased) {
    EXPECT_FALSE(failureOf("not json").isEmpty());
    EXPECT_FALSE(failureOf(R"(["ok", true])").isEmpty());
    EXPECT_FALSE(failureOf("").isEmpty());
}

TEST_F(PgpReplyTest, MalformedUtf8IsReplacedNotRefused) {
    // The literal is split because "b" is a hex digit and would otherwise become part of the \xfe
    // escape.
    const auto text = decodePgpReply(reply("{\"ok\":true,\"data\":\"a\xff\xfe" "b\"}"), countingRelease);
    EXPECT_TRUE(text.startsWith(QLatin1Char('a')));
    EXPECT_TRUE(text.endsWith(QLatin1Char('b')));
}

TEST_F(PgpReplyTest, NullReplyFails) {
    // Written out because failureOf copies its text through reply, which cannot take a null
    // pointer.
    try {
        decodePgpReply(nullptr, countingRelease);
        FAIL() << "no failure";
    } catch (const PgpException &error) {
        EXPECT_EQ(error.text(), "OpenPGP: null reply");
    }
}

} // namespace
} // namespace ostrel
