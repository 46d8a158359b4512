// ostrel-cli as a user runs it: separate processes, one per account and command.
#include "test_server.h"
#include "wait_until.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace ostrel {
namespace {

using namespace std::chrono_literals;
using testing::TestServer;
using testing::waitUntil;

// The password that CliAccount registers on the server. The file handed to the CLI may hold a
// different one, which is how the wrong-password test gets its refusal.
const QString kPassword = QStringLiteral("cli-password");

// One account with its own data folder and password file.
struct CliAccount {
    // The user argument is only the local part: "alice" becomes "alice@localhost". passwordInFile
    // goes into the file and nowhere else; the server gets kPassword whatever the caller passes,
    // so a different value makes an account whose sign-in is refused. A failed write throws,
    // because gtest's ASSERT macros cannot be used in a constructor.
    explicit CliAccount(const QString &user, const QString &passwordInFile = kPassword)
        : bareJid(user + QStringLiteral("@localhost")) {
        TestServer::addUser(bareJid, kPassword);
        QFile file(folder.filePath(QStringLiteral("password")));
        if (!file.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write the password file");
        // The server's copy has no newline, so the account can only sign in if the CLI leaves the
        // line end out of the password. The file is flushed and closed when the constructor ends,
        // before a process can be given its path.
        file.write((passwordInFile + u'\n').toUtf8());
    }

    // The account's options come first and the command last, so a command may bring options of its
    // own. The unreachable-server test depends on that order: it repeats --host and expects the
    // later value to win. The data folder is the same on each call, which lets one command read
    // what an earlier one stored.
    QStringList arguments(const QStringList &command) const {
        return QStringList{QStringLiteral("--jid"), bareJid, QStringLiteral("--password-file"),
                           folder.filePath(QStringLiteral("password")), QStringLiteral("--host"),
                           TestServer::address(), QStringLiteral("--data-dir"),
                           folder.filePath(QStringLiteral("data")), QStringLiteral("--memory-secrets")}
            + command;
    }

    QString bareJid;
    // Deleted with its contents when the account goes out of scope, so declare an account before
    // the processes that use its files; they are then destroyed first.
    QTemporaryDir folder;
};

// A running ostrel-cli with everything it has printed so far.
class CliProcess {
public:
    // The child is started as program, then prefix, then arguments. With a prefix, another program
    // can wrap the CLI while the arguments still end the command line.
    explicit CliProcess(const QStringList &arguments, const QString &program = QStringLiteral(OSTREL_CLI_EXECUTABLE),
                        const QStringList &prefix = {}) {
        auto environment = QProcessEnvironment::systemEnvironment();
        // OpenSSL takes its trusted roots from this file, so the child can accept the test
        // server's certificate.
        environment.insert(QStringLiteral("SSL_CERT_FILE"), TestServer::caFile());
        environment.insert(QStringLiteral("OSTREL_SERVICE_DOMAIN"), TestServer::address());
        environment.insert(QStringLiteral("OSTREL_UPLOAD_SERVICE"), QStringLiteral("upload.localhost"));
        process_.setProcessEnvironment(environment);
        // Connected before start() so that no early output is missed. The handlers run as Qt
        // processes events, so out_ and err_ do not grow while the test thread is busy elsewhere.
        // They capture this, so the object must stay at one address.
        QObject::connect(&process_, &QProcess::readyReadStandardOutput, [this] { out_ += process_.readAllStandardOutput(); });
        QObject::connect(&process_, &QProcess::readyReadStandardError, [this] { err_ += process_.readAllStandardError(); });
        process_.start(program, prefix + arguments);
    }

    // A failed ASSERT leaves the test early, possibly with the child still running. Ending it
    // here, with a wait of up to 5 seconds, lets the handlers append the last output while the
    // buffers still exist: out_ and err_ are declared after process_ and so are destroyed before
    // it.
    ~CliProcess() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

    // Waits for the end; the exit code, or -1 when it crashed or did not end in time.
    int finish(std::chrono::milliseconds limit) {
        try {
            waitUntil([this] { return process_.state() == QProcess::NotRunning; }, limit);
        } catch (const testing::TaskTimeout &) {
            // The process is left running after a timeout; the destructor kills it.
            return -1;
        }
        // Picks up whatever the handlers have not fetched yet. What they already took is gone from
        // the process's buffer, so nothing is added twice.
        out_ += process_.readAllStandardOutput();
        err_ += process_.readAllStandardError();
        // The exit code means something only after a normal exit, so a crash is reported as -1 and
        // cannot pass for one of the codes the tests expect.
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }

    // A polite request (SIGTERM on Unix), unlike the kill in the destructor: the child can still
    // finish its work and choose its exit code.
    void terminate() { process_.terminate(); }

    // The JSON objects printed so far, one per line; a line that is not JSON fails the test.
    QList<QJsonObject> jsonLines() const {
        QList<QJsonObject> objects;
        for (const QByteArray &line : out_.split('\n')) {
            // Output that ends in a newline leaves an empty last piece: "{}\n" splits into "{}"
            // and "".
            if (line.isEmpty())
                continue;
            const auto document = QJsonDocument::fromJson(line);
            // EXPECT, since ASSERT needs a void function. A bad line is still added, as an empty
            // object, so the size of the list stays the number of non-empty lines. Call this after
            // finish(); a half-received last line would fail here.
            EXPECT_TRUE(document.isObject()) << "not a JSON line on standard output: " << line.toStdString();
            objects << document.object();
        }
        return objects;
    }

    // Looks through the whole output on each call, so it can be polled and also finds lines
    // printed before the first call. Lines that are not JSON objects are passed over without
    // failing the test, unlike in jsonLines().
    bool printed(const std::function<bool(const QJsonObject &)> &match) const {
        // Only whole lines: the last one may still be arriving.
        const qsizetype end = out_.lastIndexOf('\n');
        // With no newline yet, end is -1 and left(0) is empty, so nothing matches. With
        // "{..}\n{\"ki" only the first object is considered.
        for (const QByteArray &line : out_.left(end + 1).split('\n')) {
            const auto document = QJsonDocument::fromJson(line);
            if (document.isObject() && match(document.object()))
                return true;
        }
        return false;
    }

    const QByteArray &out() const { return out_; }
    const QByteArray &err() const { return err_; }
    // What to show when an expectation fails.
    std::string transcript() const { return "stdout:\n" + out_.toStdString() + "\nstderr (tail):\n" + err_.right(4000).toStdString(); }

private:
    QProcess process_;
    QByteArray out_;
    QByteArray err_;
};

// Runs one command to its end.
struct CliRun {
    int exitCode;
    // Kept so that a test can read the output after the end. It is held by pointer because a
    // CliProcess can be neither copied nor moved.
    std::unique_ptr<CliProcess> process;
};

CliRun runCli(const QStringList &arguments, std::chrono::milliseconds limit = 90s) {
    auto process = std::make_unique<CliProcess>(arguments);
    const int code = process->finish(limit);
    return {code, std::move(process)};
}

// Gives an empty string when the key is absent or its value is not a string, so a comparison with
// a non-empty text simply fails.
QString field(const QJsonObject &line, const char *name) { return line.value(QLatin1String(name)).toString(); }

bool isEvent(const QJsonObject &line, const QString &type) {
    return field(line, "kind") == QStringLiteral("event") && field(line, "type") == type;
}

// Bob's listen has to end before his later commands run on the same data folder, and delete-chat
// comes last because history and chats need the conversation to be there.
TEST(OstrelCli, SendReachesAListeningAccountAndItsStoreAnswersTheOtherCommands) {
    CliAccount alice(TestServer::uniqueUser(QStringLiteral("alice")));
    CliAccount bob(TestServer::uniqueUser(QStringLiteral("bob")));

    CliProcess listen(bob.arguments({QStringLiteral("listen")}));
    // Bob's key must be published before alice can encrypt to him.
    waitUntil([&] { return listen.err().contains("[openpgp] init done"); }, 90s);
    // Checked without waiting: the connection is expected to have been reported by the time the
    // key setup is done.
    EXPECT_TRUE(listen.printed([](const QJsonObject &line) { return isEvent(line, QStringLiteral("connected")); }))
        << listen.transcript();

    const auto send = runCli(alice.arguments({QStringLiteral("send"), bob.bareJid, QStringLiteral("hello"),
                                              QStringLiteral("--timeout"), QStringLiteral("60")}));
    ASSERT_EQ(send.exitCode, 0) << send.process->transcript();
    const auto sentLines = send.process->jsonLines();
    // ASSERT, because front() on an empty list is undefined behaviour.
    ASSERT_EQ(sentLines.size(), 1) << send.process->transcript();
    EXPECT_EQ(sentLines.front().value(QStringLiteral("body")).toString(), QStringLiteral("hello"));
    EXPECT_TRUE(sentLines.front().value(QStringLiteral("isOutgoing")).toBool());

    // Sender and direction are checked along with the text. A line without isOutgoing counts as
    // incoming, since toBool() falls back to false.
    const auto helloArrived = [&](const QJsonObject &line) {
        return isEvent(line, QStringLiteral("message")) && field(line, "body") == QStringLiteral("hello")
            && field(line, "peer") == alice.bareJid && !line.value(QStringLiteral("isOutgoing")).toBool();
    };
    // The timeout is caught to fail with the transcript, which the bare exception would not show.
    try {
        waitUntil([&] { return listen.printed(helloArrived); }, 30s);
    } catch (const testing::TaskTimeout &) {
        FAIL() << "bob's listen never printed the message\n" << listen.transcript();
    }
    // The controller's state follows: the conversation with alice is listed.
    waitUntil([&] {
        // The whole object is serialized and searched, so the address may sit at any depth of the
        // state.
        return listen.printed([&](const QJsonObject &line) {
            return field(line, "kind") == QStringLiteral("state")
                && QJsonDocument(line).toJson().contains(alice.bareJid.toUtf8());
        });
    }, 15s);

    listen.terminate();
    EXPECT_EQ(listen.finish(30s), 0) << listen.transcript();
    for (const auto &line : listen.jsonLines())
        EXPECT_TRUE(line.contains(QStringLiteral("kind")));

    // Bob's store, read by later commands of bob.
    const auto history = runCli(bob.arguments({QStringLiteral("history"), alice.bareJid}));
    ASSERT_EQ(history.exitCode, 0) << history.process->transcript();
    const auto messages = history.process->jsonLines();
    // Exactly one: the message must not be stored twice.
    ASSERT_EQ(messages.size(), 1) << history.process->transcript();
    EXPECT_EQ(messages.front().value(QStringLiteral("body")).toString(), QStringLiteral("hello"));
    EXPECT_FALSE(messages.front().value(QStringLiteral("isOutgoing")).toBool());

    const auto chats = runCli(bob.arguments({QStringLiteral("chats")}));
    ASSERT_EQ(chats.exitCode, 0) << chats.process->transcript();
    EXPECT_TRUE(chats.process->printed([&](const QJsonObject &line) {
        return field(line, "remoteJid") == alice.bareJid
            && field(line, "lastMessage") == QStringLiteral("hello");
    })) << chats.process->transcript();

    const auto status = runCli(bob.arguments({QStringLiteral("status"), QStringLiteral("dnd"),
                                              QStringLiteral("--xstatus"), QStringLiteral("status_014"),
                                              QStringLiteral("--desc"), QStringLiteral("at lunch")}));
    ASSERT_EQ(status.exitCode, 0) << status.process->transcript();
    ASSERT_EQ(status.process->jsonLines().size(), 1);
    const auto presence = status.process->jsonLines().front();
    EXPECT_EQ(presence.value(QStringLiteral("standardId")).toString(), QStringLiteral("dnd"));
    EXPECT_EQ(presence.value(QStringLiteral("xstatusId")).toString(), QStringLiteral("status_014"));
    EXPECT_EQ(presence.value(QStringLiteral("xstatusDesc")).toString(), QStringLiteral("at lunch"));

    // delete-chat checks the store itself before it reports success. A later
    // command would not see the deletion last: the fixture's server keeps the
    // archive (it does not know the deletion request), and every sign-in
    // syncs the whole archive again.
    const auto deleted = runCli(bob.arguments({QStringLiteral("delete-chat"), alice.bareJid}));
    ASSERT_EQ(deleted.exitCode, 0) << deleted.process->transcript();
    ASSERT_EQ(deleted.process->jsonLines().size(), 1) << deleted.process->transcript();
    EXPECT_TRUE(deleted.process->jsonLines().front().value(QStringLiteral("deleted")).toBool());
}

TEST(OstrelCli, AWrongPasswordExitsWithThreeAndIsNeverPrinted) {
    // Gives "not-the-password-x7Q", a text distinctive enough that the expected message "refused
    // the password" does not contain it.
    const QString typed = QStringLiteral("not-the-password-%1").arg(QStringLiteral("x7Q"));
    CliAccount alice(TestServer::uniqueUser(QStringLiteral("alice")), typed);

    const auto run = runCli(alice.arguments({QStringLiteral("chats")}), 60s);
    EXPECT_EQ(run.exitCode, 3) << run.process->transcript();
    EXPECT_TRUE(run.process->err().contains("refused the password")) << run.process->transcript();
    // The failure is reported on standard error alone, so a reader of standard output gets no line
    // that is not a result.
    EXPECT_TRUE(run.process->out().isEmpty()) << run.process->transcript();
    EXPECT_FALSE(run.process->err().contains(typed.toUtf8()));
    EXPECT_FALSE(run.process->out().contains(typed.toUtf8()));
}

// The probe also skips the test where unshare is not installed, because QProcess::execute then
// returns a negative value.
TEST(OstrelCli, AServerThatCannotBeReachedExitsWithFour) {
    // A network namespace of its own: nothing listens on its loopback, so the
    // port is closed without touching the shared server.
    if (QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("-n"), QStringLiteral("true")}) != 0)
        GTEST_SKIP() << "unshare -n is not permitted here";
    // Registered from the test's own process, outside the new namespace, where the server can
    // still be reached.
    CliAccount alice(TestServer::uniqueUser(QStringLiteral("alice")));
    // After sh -c and its script, the next word becomes $0 and the rest "$@", so the shell runs
    // the CLI with the arguments intact. exec replaces the shell, which makes the exit status the
    // CLI's own. A new namespace starts with its loopback down, hence the ip command; its failure
    // is ignored.
    CliProcess run(alice.arguments({QStringLiteral("--host"), QStringLiteral("127.0.0.1"), QStringLiteral("chats")}),
                   QStringLiteral("unshare"),
                   {QStringLiteral("-n"), QStringLiteral("sh"), QStringLiteral("-c"),
                    QStringLiteral("ip link set lo up 2>/dev/null; exec \"$0\" \"$@\""),
                    QStringLiteral(OSTREL_CLI_EXECUTABLE)});
    EXPECT_EQ(run.finish(60s), 4) << run.transcript();
    EXPECT_TRUE(run.err().contains("couldn't reach the server 127.0.0.1")) << run.transcript();
}

TEST(OstrelCli, UnusableCommandLinesExitWithTwo) {
    QTemporaryDir folder;
    const QString passwordFile = folder.filePath(QStringLiteral("password"));
    QFile file(passwordFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("secret\n");
    // Closed now so that the text is on disk before the first child reads it.
    file.close();
    // A complete set of options that lacks only a command. The account is not registered on the
    // server, as these command lines must be turned down before any sign-in.
    const QStringList account{QStringLiteral("--jid"), QStringLiteral("alice@localhost"),
                              QStringLiteral("--password-file"), passwordFile, QStringLiteral("--memory-secrets"),
                              QStringLiteral("--data-dir"), folder.filePath(QStringLiteral("data"))};
    // The port cases sit just outside the valid range: 0 is one below 1, and 65536 is one above
    // 65535.
    const struct {
        const char *why;
        QStringList arguments;
    } cases[] = {
        {"no command", account},
        {"unknown command", account + QStringList{QStringLiteral("shout")}},
        {"send without text", account + QStringList{QStringLiteral("send"), QStringLiteral("bob@localhost")}},
        {"blank text", account + QStringList{QStringLiteral("send"), QStringLiteral("bob@localhost"), QStringLiteral("  ")}},
        {"peer is no JID", account + QStringList{QStringLiteral("send"), QStringLiteral("bob@"), QStringLiteral("hi")}},
        {"account is no JID",
         QStringList{QStringLiteral("--jid"), QStringLiteral("alice"), QStringLiteral("--password-file"), passwordFile,
                     QStringLiteral("chats")}},
        {"no password file", QStringList{QStringLiteral("--jid"), QStringLiteral("alice@localhost"), QStringLiteral("chats")}},
        {"missing password file",
         QStringList{QStringLiteral("--jid"), QStringLiteral("alice@localhost"), QStringLiteral("--password-file"),
                     folder.filePath(QStringLiteral("absent")), QStringLiteral("chats")}},
        {"unknown standard status", account + QStringList{QStringLiteral("status"), QStringLiteral("sleepy")}},
        {"unknown X-status",
         account + QStringList{QStringLiteral("status"), QStringLiteral("dnd"), QStringLiteral("--xstatus"),
                               QStringLiteral("status_999")}},
        {"unknown option", account + QStringList{QStringLiteral("--loud"), QStringLiteral("chats")}},
        // Server addresses that must never become a connection somewhere else.
        {"port out of range", account + QStringList{QStringLiteral("--host"), QStringLiteral("localhost:65536"), QStringLiteral("chats")}},
        {"port zero", account + QStringList{QStringLiteral("--host"), QStringLiteral("localhost:0"), QStringLiteral("chats")}},
        {"port no number", account + QStringList{QStringLiteral("--host"), QStringLiteral("localhost:https"), QStringLiteral("chats")}},
        {"empty host", account + QStringList{QStringLiteral("--host"), QStringLiteral(":5443"), QStringLiteral("chats")}},
        {"unclosed bracket", account + QStringList{QStringLiteral("--host"), QStringLiteral("[::1:5443"), QStringLiteral("chats")}},
    };
    for (const auto &testCase : cases) {
        const auto run = runCli(testCase.arguments, 20s);
        // EXPECT lets the remaining cases run after a failure, and why tells which one it was.
        EXPECT_EQ(run.exitCode, 2) << testCase.why << "\n" << run.process->transcript();
        EXPECT_FALSE(run.process->err().isEmpty()) << testCase.why;
        // "secret" is the content of the password file, which no error message may repeat.
        EXPECT_FALSE(run.process->err().contains("secret")) << testCase.why;
    }
    // The loop looks only at the code and at standard error not being empty; this run checks the
    // wording, including that the address is quoted as it was typed.
    const auto badPort = runCli(account + QStringList{QStringLiteral("--host"), QStringLiteral("localhost:99999"),
                                                      QStringLiteral("chats")},
                                20s);
    EXPECT_TRUE(badPort.process->err().contains(
        "The port in the server address \"localhost:99999\" must be a number from 1 to 65535."))
        << badPort.process->transcript();
    // QTemporaryDir makes only the parent folder, so a data folder here would mean that a command
    // created its store before it had checked its arguments.
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("data")))) << "nothing may be created for a bad command line";
}

} // namespace
} // namespace ostrel
