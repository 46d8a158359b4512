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
#include "seeded_history.h"

#include "data/local/keychain_secure_store.h"
#include "data/network/credential_store.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTextStream>

#include <chrono>
#include <exception>

namespace {

using namespace std::chrono_literals;

struct SeedOptions {
    QString jid;
    QString password;
    QString host;
    QString dataDir;
    int conversations = 200;
    int messagesPerConversation = 500;
    bool credentials = true;
};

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
        ostrel::bench::SeededHistory history;
        history.ownJid = options.jid;
        history.dataDir = options.dataDir;
        history.conversations = options.conversations;
        history.messagesOf = [&options](int) { return options.messagesPerConversation; };
        ostrel::bench::seedHistory(history);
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
