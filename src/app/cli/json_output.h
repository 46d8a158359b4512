#pragma once

#include <QJsonObject>

namespace ostrel::cli {

// Standard output of ostrel-cli carries only its JSON lines, so it can be
// piped into other programs. While an instance lives, everything else that
// writes to standard output (the library's log lines) goes to standard error.
class JsonOutput {
public:
    JsonOutput();
    // Puts standard output back where it was.
    ~JsonOutput();

    JsonOutput(const JsonOutput &) = delete;
    JsonOutput &operator=(const JsonOutput &) = delete;

    // One object as one line, written at once.
    void writeLine(const QJsonObject &object);

private:
    // The original standard output; -1 when it could not be kept apart.
    int descriptor_ = -1;
};

} // namespace ostrel::cli
