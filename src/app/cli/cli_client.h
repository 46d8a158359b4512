#pragma once

#include "cli/cli_exit_code.h"
#include "cli/cli_options.h"
#include "domain/state_stream_subscription.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace ostrel {
class AccountSession;
class SecureStore;
struct XmppEvent;
} // namespace ostrel

namespace ostrel::cli {

class JsonOutput;

// Runs one ostrel-cli command for one account: builds the account's objects
// through AccountSession, connects, dispatches the command's chat events to
// the controller as the window does, and tears everything down again.
// Errors go to standard error as one line each, never with the password.
class CliClient {
public:
    CliClient(CliOptions options, QString password, JsonOutput &output);
    ~CliClient();

    CliClient(const CliClient &) = delete;
    CliClient &operator=(const CliClient &) = delete;

    QCoro::Task<ExitCode> run();

    // SIGINT or SIGTERM: listen ends normally, any other command as interrupted.
    void requestStop();

private:
    QCoro::Task<ExitCode> _runCommand();
    QCoro::Task<ExitCode> _startCommand();
    QCoro::Task<ExitCode> _send();
    QCoro::Task<ExitCode> _listen();
    QCoro::Task<ExitCode> _chats();
    QCoro::Task<ExitCode> _history();
    QCoro::Task<ExitCode> _status();
    QCoro::Task<ExitCode> _deleteChat();

    // True once `condition` holds, false when `limit` passes first. Throws
    // when the run is cut short (wrong password, unreachable, a signal).
    QCoro::Task<bool> _waitFor(std::function<bool()> condition, std::chrono::milliseconds limit);
    // Until neither the controller nor the service has had anything new for
    // `quiet`, at most `limit`.
    QCoro::Task<> _waitForQuiet(std::chrono::milliseconds quiet, std::chrono::milliseconds limit);
    QCoro::Task<bool> _waitForConnection();

    void _onServiceState(const XmppEvent &event);
    void _abort(ExitCode code, const QString &message);
    void _noteActivity();
    static void _report(const QString &message);

    CliOptions options_;
    QString password_;
    JsonOutput &output_;
    std::shared_ptr<SecureStore> secureStore_;
    std::unique_ptr<AccountSession> session_;
    StateStreamSubscription stateSubscription_;
    StateStreamSubscription eventsSubscription_;
    StateStreamSubscription controllerSubscription_;

    bool connected_ = false;
    std::optional<ExitCode> abort_;
    std::chrono::steady_clock::time_point lastActivity_ = std::chrono::steady_clock::now();
};

} // namespace ostrel::cli
