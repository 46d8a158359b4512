#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>
#include <variant>

namespace ostrel::cli {

enum class Command { send, listen, chats, history, status, deleteChat };

// A command line that parsed and passed its checks.
struct CliOptions {
    QString jid;
    QString passwordFile;
    QString host;
    QString dataDir;
    // Keep secrets in memory instead of the keychain (tests, throwaway runs).
    bool memorySecrets = false;
    Command command = Command::listen;
    // send, history, delete-chat: the conversation partner as typed.
    QString peer;
    // send: the message text.
    QString text;
    // status: the catalogue ids and the X-status description.
    QString standardId;
    std::optional<QString> xStatusId;
    std::optional<QString> xStatusDescription;
    // How long the first connection may take before the server counts as unreachable.
    std::chrono::seconds connectTimeout{30};
    // send: how long to wait for the server's or the peer's confirmation.
    std::chrono::seconds sendTimeout{30};
};

// The command line asked for the help or version text.
struct CliInformation {
    QString text;
};

// The command line is unusable; `message` says why.
struct CliUsageError {
    QString message;
};

using CliParseResult = std::variant<CliOptions, CliInformation, CliUsageError>;

// Parses `arguments` (program name first). Fills the defaults: the build's
// service domain for the host, `defaultDataDir` for the data directory.
CliParseResult parseCommandLine(const QStringList &arguments, const QString &defaultDataDir);

// Whether `address` names an account: a JID with a user part and a domain.
bool isAccountJid(const QString &address);

} // namespace ostrel::cli
