// ostrel-cli: one account, one command, no window.
#include "cli/cli_client.h"
#include "cli/cli_options.h"
#include "cli/json_output.h"
#include "cli/password_file.h"
#include "cli/termination_signals.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTextStream>
#include <QTimer>

namespace {

using namespace ostrel::cli;

// The caller drops the returned task: a QCoro coroutine starts at once and continues without its
// handle. Control comes back here when run() finishes, and its exit code ends the event loop.
QCoro::Task<> runToExit(CliClient &client) {
    auto running = client.run();
    const ExitCode code = co_await std::move(running);
    QCoreApplication::exit(toInt(code));
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    // Both names go into the AppDataLocation path below, so they must be set before it is asked
    // for.
    QCoreApplication::setApplicationName(QStringLiteral("Ostrel"));
    QCoreApplication::setOrganizationName(QStringLiteral("Ostrel"));

    const QString defaultDataDir =
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/cli");
    const CliParseResult parsed = parseCommandLine(QCoreApplication::arguments(), defaultDataDir);
    if (const auto *information = std::get_if<CliInformation>(&parsed)) {
        QTextStream(stdout) << information->text;
        return toInt(ExitCode::ok);
    }
    if (const auto *error = std::get_if<CliUsageError>(&parsed)) {
        QTextStream(stderr) << "ostrel-cli: " << error->message << "\nTry 'ostrel-cli --help'.\n";
        return toInt(ExitCode::badArguments);
    }
    const CliOptions &options = std::get<CliOptions>(parsed);
    const auto password = readPasswordFile(options.passwordFile);
    if (const auto *error = std::get_if<PasswordFileError>(&password)) {
        QTextStream(stderr) << "ostrel-cli: " << error->message << '\n';
        return toInt(ExitCode::badArguments);
    }

    // Created after the early returns, so the help text above still reaches the real standard
    // output. Locals die in reverse order: the signal handlers go first, then the client, and last
    // the output that was handed to the client.
    JsonOutput output;
    CliClient client(options, std::get<QString>(password), output);
    TerminationSignals signals([&client](int) { client.requestStop(); });
    // Started from the event loop, so its exit() always has a loop to end.
    QTimer::singleShot(0, &app, [&client] { runToExit(client); });
    return QCoreApplication::exec();
}
