// Prepares a home for the start-up benchmark: the chat store of one account
// filled with a long history, and the account's credentials in the keychain,
// so the client signs in by itself at start and opens on that store.
//
//   startup_seed --jid JID --password TEXT --host HOST
//                [--conversations N] [--messages-per-conversation N]
//                [--data-dir DIR] [--no-credentials]
//
// The store goes where the client looks for it: the application data folder
// (organisation and application "Ostrel"), unless --data-dir names another.
// Run it inside the same session bus and HOME as the client (for example
// under scripts/with-keyring).

#include "run_task.h"

#include "data/local/chat_address.h"
#include "data/local/chat_store_schema.h"
#include "data/local/keychain_secure_store.h"
#include "data/local/sqlite_database.h"
#include "data/network/credential_store.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTextStream>

#include <chrono>
#include <exception>

namespace {

using namespace std::chrono_literals;

// The newest message is an hour old; older ones a minute apart.
constexpr qint64 kMinute = 60'000;

struct SeedOptions {
    QString jid;
    QString password;
    QString host;
    QString dataDir;
    int conversations = 200;
    int messagesPerConversation = 500;
    bool credentials = true;
};

QString peerJid(int conversation) { return QStringLiteral("contact%1@localhost").arg(conversation, 3, 10, QLatin1Char('0')); }

QString messageText(int conversation, int index) {
    static const QStringList kTexts = {
        QStringLiteral("Are we still on for tomorrow?"),
        QStringLiteral("Sure, see you at ten."),
        QStringLiteral("I sent the notes from the meeting, have a look when you can."),
        QStringLiteral("Thanks! Привет всем, увидимся вечером."),
        QStringLiteral("The build is green again :)"),
        QStringLiteral("Can you call me when you are free? It is about the trip next week and the tickets."),
    };
    return kTexts.at((conversation + index) % kTexts.size());
}

// Writes the store in one transaction, the way the client stores received
// history: every conversation's messages and its list entry with the preview.
void seedStore(const SeedOptions &options) {
    QDir().mkpath(options.dataDir);
    const QString ownJid = ostrel::bareJid(options.jid);
    const QString file = QDir(options.dataDir).filePath(ostrel::dbNameForJid(ownJid) + QStringLiteral(".sqlite"));
    QFile::remove(file);
    ostrel::SqliteDatabase db(file);
    ostrel::ChatStoreSchema::upgrade(db);
    db.execute("PRAGMA journal_mode = WAL");
    ostrel::SqliteWriteTransaction transaction(db);

    const qint64 newest = QDateTime::currentMSecsSinceEpoch() - 60 * kMinute;
    auto &message = db.statement(
        "INSERT INTO ChatMessage (chatJid, localId, stanzaId, fromJid, toJid, body, timestamp, serverTimestamp,"
        " isRead, isOutgoing, deliveryStatus) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?7, ?8, ?9, ?10)");
    auto &session = db.statement(
        "INSERT INTO ChatSession (remoteJid, displayName, lastActivityAt, isOnline, unreadCount, lastMessage,"
        " lastMessageFromMe) VALUES (?1, ?2, ?3, 0, ?4, ?5, ?6)");
    for (int c = 0; c < options.conversations; ++c) {
        const QString peer = peerJid(c);
        // Conversations interleave in time, so the list order is not the insertion order.
        const qint64 last = newest - qint64((c * 37) % options.conversations) * kMinute;
        const int unread = c % 7 == 0 ? 1 + c % 5 : 0;
        for (int i = 0; i < options.messagesPerConversation; ++i) {
            const bool outgoing = i % 3 == 0;
            const int age = options.messagesPerConversation - 1 - i;
            message.bind(1, peer);
            message.bind(2, QStringLiteral("seed-%1-%2").arg(c).arg(i));
            message.bind(3, QStringLiteral("archive-%1-%2").arg(c).arg(i));
            message.bind(4, outgoing ? ownJid : peer);
            message.bind(5, outgoing ? peer : ownJid);
            message.bind(6, messageText(c, i));
            message.bind(7, last - qint64(age) * kMinute);
            message.bind(8, outgoing || age >= unread);
            message.bind(9, outgoing);
            message.bind(10, qint64(outgoing ? 2 : 1));
            message.run();
            message.reset();
        }
        const int lastIndex = options.messagesPerConversation - 1;
        session.bind(1, peer);
        session.bind(2, peer.section(QLatin1Char('@'), 0, 0));
        session.bind(3, last);
        session.bind(4, qint64(unread));
        session.bind(5, messageText(c, lastIndex));
        session.bind(6, lastIndex % 3 == 0);
        session.run();
        session.reset();
    }
    transaction.commit();
    db.execute("PRAGMA wal_checkpoint(TRUNCATE)");
}

void saveCredentials(const SeedOptions &options) {
    ostrel::KeychainSecureStore keychain;
    ostrel::CredentialStore credentials(keychain, [](const QString &) {});
    ostrel::testing::runTask(credentials.save({options.jid, options.password, options.host}), 20s);
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    // The client's names: they choose the application data folder.
    QCoreApplication::setOrganizationName(QStringLiteral("Ostrel"));
    QCoreApplication::setApplicationName(QStringLiteral("Ostrel"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Fills a home for the start-up benchmark."));
    parser.addHelpOption();
    const QCommandLineOption jid(QStringLiteral("jid"), QStringLiteral("The account."), QStringLiteral("JID"));
    const QCommandLineOption password(QStringLiteral("password"), QStringLiteral("Its password."),
                                      QStringLiteral("TEXT"));
    const QCommandLineOption host(QStringLiteral("host"), QStringLiteral("The server host stored with it."),
                                  QStringLiteral("HOST"));
    const QCommandLineOption conversations(QStringLiteral("conversations"), QStringLiteral("Default 200."),
                                           QStringLiteral("N"));
    const QCommandLineOption messages(QStringLiteral("messages-per-conversation"), QStringLiteral("Default 500."),
                                      QStringLiteral("N"));
    const QCommandLineOption dataDir(QStringLiteral("data-dir"),
                                     QStringLiteral("Where the store goes (default: the client's data folder)."),
                                     QStringLiteral("DIR"));
    const QCommandLineOption noCredentials(QStringLiteral("no-credentials"),
                                           QStringLiteral("Only the store; nothing goes to the keychain."));
    parser.addOptions({jid, password, host, conversations, messages, dataDir, noCredentials});
    parser.process(app);

    QTextStream err(stderr);
    SeedOptions options;
    options.jid = parser.value(jid);
    options.password = parser.value(password);
    options.host = parser.value(host);
    options.credentials = !parser.isSet(noCredentials);
    options.dataDir = parser.isSet(dataDir) ? parser.value(dataDir)
                                            : QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (parser.isSet(conversations))
        options.conversations = parser.value(conversations).toInt();
    if (parser.isSet(messages))
        options.messagesPerConversation = parser.value(messages).toInt();
    if (!options.jid.contains(QLatin1Char('@')) || options.conversations <= 0 || options.messagesPerConversation <= 0
        || (options.credentials && options.password.isEmpty())) {
        err << "[startup_seed] needs --jid NAME@HOST, --password (unless --no-credentials) and positive sizes\n";
        return 2;
    }

    try {
        QElapsedTimer timer;
        timer.start();
        seedStore(options);
        if (options.credentials)
            saveCredentials(options);
        err << "[startup_seed] " << options.conversations * options.messagesPerConversation << " messages in "
            << options.conversations << " conversations in " << options.dataDir << " ("
            << timer.elapsed() << " ms)\n";
    } catch (const std::exception &error) {
        err << "[startup_seed] " << error.what() << '\n';
        return 1;
    }
    return 0;
}
