/*
 * Gives tests a ChatDatabase on disk that they can close and open again, with helpers that run its
 * coroutines to completion and build messages. The directory and the secure store outlive each
 * reopening, so rows and secrets carry over as in a restart. Call close before rawStore and reopen
 * before using db again.
 */
#pragma once

#include "data/local/chat_database.h"
#include "data/local/in_memory_secure_store.h"
#include "data/local/sqlite_database.h"

#include "run_task.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace ostrel::testing {

// A chat database in a fresh temporary directory, with an in-memory secure store.
class ChatDatabaseFixture : public ::testing::Test {
protected:
    static inline const QString kStoreName = QStringLiteral("ostrel_v2_me_example.org");

    void SetUp() override {
        ASSERT_TRUE(directory.isValid());
        reopen();
    }

    void reopen() {
        // Closes the old database first; the assignment alone would destroy it only after the new
        // one had opened the same file.
        db.reset();
        db = runTask(ChatDatabase::open(directory.path(), kStoreName, secrets));
    }

    void close() { db.reset(); }

    QString storeFile() const { return directory.filePath(kStoreName + QStringLiteral(".sqlite")); }

    // Direct SQL on the store file, for seeding states older releases left
    // behind and for looking at what is really stored. Only while closed.
    std::unique_ptr<SqliteDatabase> rawStore() const { return std::make_unique<SqliteDatabase>(storeFile()); }

    template <typename T> T await(QCoro::Task<T> task) { return runTask(std::move(task)); }

    // Outgoing messages start as pending and incoming ones as delivered. The chat jid is stored as
    // given, while the sender and recipient lose any resource.
    static ChatMessage message(const QString &chatJid, const QString &localId, qint64 timestamp, const QString &body,
                               bool outgoing = false) {
        ChatMessage m;
        m.chatJid = chatJid;
        m.localId = localId;
        m.fromJid = outgoing ? QStringLiteral("me@example.org") : bareJidOf(chatJid);
        m.toJid = outgoing ? bareJidOf(chatJid) : QStringLiteral("me@example.org");
        m.body = body;
        m.timestamp = timestamp;
        m.isOutgoing = outgoing;
        m.deliveryStatus = outgoing ? ChatMessage::kPending : ChatMessage::kDelivered;
        return m;
    }

    std::optional<ChatSession> sessionOf(const QString &jid) { return await(db->getSession(jid)); }

    QTemporaryDir directory;
    std::shared_ptr<InMemorySecureStore> secrets = std::make_shared<InMemorySecureStore>();
    // Declared last so that it is destroyed first, before the directory holding its file is
    // removed.
    std::unique_ptr<ChatDatabase> db;

private:
    static QString bareJidOf(const QString &jid) { return jid.section(QLatin1Char('/'), 0, 0); }
};

} // namespace ostrel::testing
