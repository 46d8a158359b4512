/*
 * Keeps a private copy of the original standard output and points the shared descriptor at
 * standard error until destruction; lines go straight to that copy, or through stdio when the
 * split could not be made.
 */
#include "cli/json_output.h"

#include "cli/json_records.h"

#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace ostrel::cli {

JsonOutput::JsonOutput() {
    // Text already buffered must leave before the swap, or it would come out on standard error.
    std::fflush(stdout);
    descriptor_ = ::dup(STDOUT_FILENO);
    if (descriptor_ >= 0 && ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        ::close(descriptor_);
        descriptor_ = -1;
    }
}

JsonOutput::~JsonOutput() {
    if (descriptor_ < 0)
        return;
    std::fflush(stdout);
    ::dup2(descriptor_, STDOUT_FILENO);
    ::close(descriptor_);
}

void JsonOutput::writeLine(const QJsonObject &object) {
    QByteArray line = toJsonLine(object);
    line.append('\n');
    if (descriptor_ < 0) {
        std::fwrite(line.constData(), 1, std::size_t(line.size()), stdout);
        std::fflush(stdout);
        return;
    }
    const char *data = line.constData();
    qsizetype left = line.size();
    while (left > 0) {
        const ssize_t written = ::write(descriptor_, data, std::size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return; // the reader went away; nothing sensible is left to do
        }
        // write may take only part of the line, say 10 of 25 bytes; the loop then sends the other
        // 15.
        data += written;
        left -= written;
    }
}

} // namespace ostrel::cli
