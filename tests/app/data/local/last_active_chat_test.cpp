/*
 * Checks the small JSON side file that remembers the last active chat, both through the database's
 * setter and getter and in the file's own bytes. Reading accepts nothing but an object with a
 * non-empty string under the expected name; other content counts as no chat and raises no error. A
 * write that fails is not reported to the caller either.
 */
#include "chat_database_fixture.h"

#include <QDir>
#include <QFile>

namespace ostrel::testing {
namespace {

class LastActiveChatTest : public ChatDatabaseFixture {
protected:
    void writeSideFile(const QByteArray &content) {
        QFile file(db->sideFilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QByteArray readSideFile() {
        QFile file(db->sideFilePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(LastActiveChatTest, WrittenValueReadsBack) {
    EXPECT_FALSE(await(db->lastActiveChat()));
    await(db->setLastActiveChat(QStringLiteral("bob@example.org")));
    EXPECT_EQ(readSideFile(), R"({"lastActiveChat":"bob@example.org"})");
    EXPECT_EQ(await(db->lastActiveChat()), QStringLiteral("bob@example.org"));

    // Clearing writes an explicit null and keeps the file, instead of removing it.
    await(db->setLastActiveChat(std::nullopt));
    EXPECT_EQ(readSideFile(), R"({"lastActiveChat":null})");
    EXPECT_FALSE(await(db->lastActiveChat()));
}

TEST_F(LastActiveChatTest, AnythingButANonEmptyStringReadsAsNone) {
    // Covers an empty string, a wrong type, a missing name, a wrong outer value, broken JSON, an
    // empty file and bytes that are no UTF-8.
    const QByteArray contents[] = {
        R"({"lastActiveChat":""})", R"({"lastActiveChat":42})", R"({"other":"bob@example.org"})",
        R"(["bob@example.org"])",   R"("bob@example.org")",     "{not json",
        "",                         "\xff\xfe\x00",
    };
    for (const QByteArray &content : contents) {
        writeSideFile(content);
        EXPECT_FALSE(await(db->lastActiveChat())) << content.toStdString();
    }
}

TEST_F(LastActiveChatTest, AFailedWriteIsSwallowed) {
    // A directory where the file should be: the write cannot succeed.
    ASSERT_TRUE(QDir().mkpath(db->sideFilePath()));
    EXPECT_NO_THROW(await(db->setLastActiveChat(QStringLiteral("bob@example.org"))));
    // Reading meets the same directory and must also end quietly, with no chat.
    EXPECT_FALSE(await(db->lastActiveChat()));
}

} // namespace
} // namespace ostrel::testing
