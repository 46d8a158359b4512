#pragma once

#include <QString>

#include <functional>

namespace ostrel::bench {

// Where and how much history to write for a benchmark: every conversation's
// messages and its list entry with the preview, in one transaction, the way
// the client stores received history.
struct SeededHistory {
    QString ownJid;
    QString dataDir;
    int conversations = 200;
    // The number of messages of conversation `index` (0-based).
    std::function<int(int index)> messagesOf = [](int) { return 500; };
};

// The peer of conversation `index`: contact000@localhost, contact001@localhost, …
QString seededPeer(int index);

// Writes the store file the client opens for `ownJid` in `dataDir`, replacing
// one that is there. Returns the number of messages written.
qint64 seedHistory(const SeededHistory &history);

} // namespace ostrel::bench
