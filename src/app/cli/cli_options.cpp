/*
 * Turns the command line into checked CliOptions, a usage error or the help text, leaving it to
 * the caller to print and exit. The checks run in a fixed order, from syntax and help through the
 * command, account, server and timeouts to the command's own arguments, and the first that fails
 * decides the message. Later steps rest on earlier ones: the argument count from kCommands makes
 * the indexed reads valid, and the peer check needs an account address that has already passed.
 */
#include "cli/cli_options.h"

#include "build_settings.h"
#include "domain/standard_status.h"
#include "domain/status_catalogue.h"
#include "domain/x_status_asset.h"
#include "vexal/connection/server_address.h"
#include "vexal/connection/server_address_exception.h"
#include "vexal/jid/jabber_id.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

#include <algorithm>

namespace ostrel::cli {

namespace {

// Written by hand beside kCommands; neither is derived from the other, so a new command has to be
// added to both.
const QString kCommandsHelp = QStringLiteral(
    "Commands:\n"
    "  send JID TEXT            send TEXT to JID; exits once the server or the peer confirms it\n"
    "  listen                   print every service event and controller state as JSON lines until interrupted\n"
    "  chats                    print the conversations as JSON lines\n"
    "  history JID              print the messages with JID as JSON lines, oldest first\n"
    "  status STANDARD_ID       publish and keep a standard status (with --xstatus ID and --desc TEXT)\n"
    "  delete-chat JID          delete the conversation with JID here and on the server\n");

struct CommandSpec {
    QString name;
    Command command;
    int positionals; // after the command name
};

// Supplies the names and argument counts for parseCommandLine. A new command also needs a case in
// the switch there and in CliClient::_startCommand.
const CommandSpec kCommands[] = {
    {QStringLiteral("send"), Command::send, 2},
    {QStringLiteral("listen"), Command::listen, 0},
    {QStringLiteral("chats"), Command::chats, 0},
    {QStringLiteral("history"), Command::history, 1},
    {QStringLiteral("status"), Command::status, 1},
    {QStringLiteral("delete-chat"), Command::deleteChat, 1},
};

// Parsing may throw on malformed text, so pass only an address that isAccountJid has accepted.
QString domainOf(const QString &jid) { return vexal::JabberID(jid).domain(); }

// The peer as the service will read it: a bare user name is on the account's server.
bool isPeerAddress(const QString &peer, const QString &accountJid) {
    // Trims only for the check; the caller's peer keeps its spaces.
    const QString trimmed = peer.trimmed();
    if (trimmed.isEmpty())
        return false;
    return isAccountJid(trimmed.contains(u'@') ? trimmed : trimmed + u'@' + domainOf(accountJid));
}

// Accepts whole numbers from 1 up to the range of int. "30" gives 30 s, while "0", "-5", "2.5",
// "abc" and a number too large for int give no value.
std::optional<std::chrono::seconds> positiveSeconds(const QString &text) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value <= 0)
        return std::nullopt;
    return std::chrono::seconds(value);
}

QString standardIds() {
    QStringList ids;
    for (const auto &status : standardStatuses())
        ids << status.id;
    return ids.join(QStringLiteral(", "));
}

} // namespace

// Whatever the parser throws counts as "not an address", so callers need no handler of their own.
// Both the user and the domain part are required.
bool isAccountJid(const QString &address) {
    try {
        const vexal::JabberID jid(address);
        return !jid.node().isEmpty() && !jid.domain().isEmpty();
    } catch (...) {
        return false;
    }
}

// The first element of the arguments must be the program's name, which QCommandLineParser skips.
CliParseResult parseCommandLine(const QStringList &arguments, const QString &defaultDataDir) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Ostrel without a window: one account, one command.\n\n")
                                     + kCommandsHelp);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help."));
    const QCommandLineOption jidOption(QStringLiteral("jid"), QStringLiteral("The account to sign in as."),
                                       QStringLiteral("JID"));
    const QCommandLineOption passwordFileOption(
        QStringLiteral("password-file"), QStringLiteral("File whose first line is the account's password."),
        QStringLiteral("FILE"));
    const QCommandLineOption hostOption(QStringLiteral("host"),
                                        QStringLiteral("Server to connect to, HOST or HOST:PORT (default: %1).")
                                            .arg(BuildSettings::serviceDomain()),
                                        QStringLiteral("HOST"));
    const QCommandLineOption dataDirOption(QStringLiteral("data-dir"),
                                           QStringLiteral("Directory of the account's store (default: %1).")
                                               .arg(defaultDataDir),
                                           QStringLiteral("DIR"));
    const QCommandLineOption memorySecretsOption(
        QStringLiteral("memory-secrets"),
        QStringLiteral("Keep the recovery code and the own presence in memory, not in the keychain."));
    // The default belongs to the option itself, so value() returns "30" when it is absent and the
    // same range check covers both cases.
    const QCommandLineOption connectTimeoutOption(
        QStringLiteral("connect-timeout"),
        QStringLiteral("Seconds the first connection may take (default: 30)."), QStringLiteral("SECONDS"),
        QStringLiteral("30"));
    const QCommandLineOption timeoutOption(QStringLiteral("timeout"),
                                           QStringLiteral("send: seconds to wait for confirmation (default: 30)."),
                                           QStringLiteral("SECONDS"), QStringLiteral("30"));
    const QCommandLineOption xStatusOption(QStringLiteral("xstatus"),
                                           QStringLiteral("status: the X-status to show (e.g. status_014)."),
                                           QStringLiteral("ID"));
    const QCommandLineOption descriptionOption(QStringLiteral("desc"),
                                               QStringLiteral("status: the X-status description."),
                                               QStringLiteral("TEXT"));
    parser.addOptions({help, jidOption, passwordFileOption, hostOption, dataDirOption, memorySecretsOption,
                       connectTimeoutOption, timeoutOption, xStatusOption, descriptionOption});
    // This only shapes the help text. The parser does not enforce positional arguments, so their
    // number is checked by hand below.
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("One of the commands below."),
                                 QStringLiteral("COMMAND [ARGUMENTS]"));

    // parse() reports an error to the caller, where process() would print it and exit.
    if (!parser.parse(arguments))
        return CliUsageError{parser.errorText()};
    // Answered before the required options are checked, so that --help works on its own. An
    // unknown option beside it is still an error.
    if (parser.isSet(help))
        return CliInformation{parser.helpText()};

    CliOptions options;
    const QStringList positionals = parser.positionalArguments();
    if (positionals.isEmpty())
        return CliUsageError{QStringLiteral("no command given")};
    const auto *spec = std::find_if(std::begin(kCommands), std::end(kCommands),
                                    [&](const CommandSpec &candidate) { return candidate.name == positionals.first(); });
    if (spec == std::end(kCommands))
        return CliUsageError{QStringLiteral("unknown command \"%1\"").arg(positionals.first())};
    // The command's name is not counted. An unquoted "send bob hello there" has four positionals
    // and so three arguments instead of two; it is refused rather than sent as just "hello".
    if (positionals.size() - 1 != spec->positionals)
        return CliUsageError{QStringLiteral("%1 takes %2 argument(s), %3 given")
                                 .arg(spec->name)
                                 .arg(spec->positionals)
                                 .arg(positionals.size() - 1)};
    options.command = spec->command;

    if (!parser.isSet(jidOption))
        return CliUsageError{QStringLiteral("--jid is required")};
    options.jid = parser.value(jidOption).trimmed();
    if (!isAccountJid(options.jid))
        return CliUsageError{QStringLiteral("\"%1\" is not a JID of the form user@domain").arg(options.jid)};
    if (!parser.isSet(passwordFileOption))
        return CliUsageError{QStringLiteral("--password-file is required")};
    // Only the path is stored; the file is not read here.
    options.passwordFile = parser.value(passwordFileOption);
    // The built-in domain stands in only for an absent option. An explicit empty --host is not
    // replaced and fails the next check.
    options.host = parser.isSet(hostOption) ? parser.value(hostOption).trimmed() : BuildSettings::serviceDomain();
    if (options.host.isEmpty())
        return CliUsageError{QStringLiteral("no server host: give --host")};
    // Checked here so that a mistyped port never reaches a connection.
    try {
        // The parsed address is discarded: options.host keeps the text as given, and only the
        // exception matters here.
        vexal::ServerAddress::fromText(options.host);
    } catch (const vexal::ServerAddressException &error) {
        return CliUsageError{error.message()};
    }
    options.dataDir = parser.isSet(dataDirOption) ? parser.value(dataDirOption) : defaultDataDir;
    if (options.dataDir.isEmpty())
        return CliUsageError{QStringLiteral("no data directory: give --data-dir")};
    options.memorySecrets = parser.isSet(memorySecretsOption);

    const auto connectTimeout = positiveSeconds(parser.value(connectTimeoutOption));
    if (!connectTimeout)
        return CliUsageError{QStringLiteral("--connect-timeout needs a positive number of seconds")};
    options.connectTimeout = *connectTimeout;
    // Checked for every command although only send uses it, so "chats --timeout 0" is refused as
    // well.
    const auto sendTimeout = positiveSeconds(parser.value(timeoutOption));
    if (!sendTimeout)
        return CliUsageError{QStringLiteral("--timeout needs a positive number of seconds")};
    options.sendTimeout = *sendTimeout;

    // The indexed reads cannot run past the end, because the number of positionals was compared
    // with the command's row above.
    switch (options.command) {
    case Command::send:
        options.peer = positionals.at(1);
        options.text = positionals.at(2);
        // Trimmed only for the test; the text goes out with its outer spaces.
        if (options.text.trimmed().isEmpty())
            return CliUsageError{QStringLiteral("the message text is empty")};
        break;
    case Command::history:
    case Command::deleteChat:
        options.peer = positionals.at(1);
        break;
    case Command::status: {
        options.standardId = positionals.at(1);
        const auto &statuses = standardStatuses();
        // An unknown id is refused here, before any connection, and the message lists the ids that
        // are accepted.
        if (std::none_of(statuses.begin(), statuses.end(),
                         [&](const StandardStatus &status) { return status.id == options.standardId; }))
            return CliUsageError{QStringLiteral("unknown standard status \"%1\"; known: %2")
                                     .arg(options.standardId, standardIds())};
        // Without the option xStatusId stays empty, which means no X-status. A description is
        // accepted even when no X-status is given.
        if (parser.isSet(xStatusOption)) {
            options.xStatusId = parser.value(xStatusOption);
            if (!xStatusAssetById(options.xStatusId))
                return CliUsageError{QStringLiteral("unknown X-status \"%1\"").arg(*options.xStatusId)};
        }
        if (parser.isSet(descriptionOption))
            options.xStatusDescription = parser.value(descriptionOption);
        break;
    }
    case Command::listen:
    case Command::chats:
        break;
    }
    // Comes after the switch because the peer is filled in there. The other commands have no peer
    // and would fail this check with an empty one.
    if ((options.command == Command::send || options.command == Command::history
         || options.command == Command::deleteChat)
        && !isPeerAddress(options.peer, options.jid))
        return CliUsageError{QStringLiteral("\"%1\" is not a JID").arg(options.peer)};
    // Refused rather than ignored, so that a status option given with the wrong command does not
    // go unnoticed.
    if (options.command != Command::status && (parser.isSet(xStatusOption) || parser.isSet(descriptionOption)))
        return CliUsageError{QStringLiteral("--xstatus and --desc belong to the status command")};
    return options;
}

} // namespace ostrel::cli
