#pragma once

#include <QString>

#include <optional>

namespace ostrel {

// The side file beside the chat store that remembers the conversation open
// last: {"lastActiveChat": "<bare JID>"} or {"lastActiveChat": null}.
class LastActiveChatFile {
public:
    explicit LastActiveChatFile(QString path) : path_(std::move(path)) {}

    const QString &path() const { return path_; }

    // Replaces the file's content atomically, so a crash mid-write leaves the
    // old content. False when it could not be written.
    bool write(const std::optional<QString> &jid) const;
    // None when the file is missing or unreadable, or holds no non-empty text
    // under "lastActiveChat".
    std::optional<QString> read() const;

private:
    QString path_;
};

} // namespace ostrel
