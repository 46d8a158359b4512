/*
 * Checks when NetworkReturnWatch reports that the network is back. A case feeds a list of
 * reachability states to a fresh watch through noteReachability() and counts its returned signals
 * with a QSignalSpy. The watch has to remember being offline: Online counts after Disconnected,
 * Local or Site, but not as the first report or after Unknown alone.
 */
#include "services/network_return_watch.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using Reachability = QNetworkInformation::Reachability;

TEST(NetworkReturnWatchTest, OnlyOnlineAfterKnownOfflineCountsAsAReturn) {
    struct Case {
        const char *name;
        std::vector<Reachability> reports;
        int returns;
    };
    // An Unknown in between does not wipe out an earlier offline state. A second Online in a row
    // adds nothing, as the first one used that state up.
    const Case cases[]{
        {"online from the start", {Reachability::Online}, 0},
        {"unknown, then online", {Reachability::Unknown, Reachability::Online}, 0},
        {"disconnected, then online", {Reachability::Online, Reachability::Disconnected, Reachability::Online}, 1},
        {"local network only, then online", {Reachability::Local, Reachability::Online}, 1},
        {"site only, unknown, then online", {Reachability::Site, Reachability::Unknown, Reachability::Online}, 1},
        {"online twice", {Reachability::Disconnected, Reachability::Online, Reachability::Online}, 1},
        {"two outages", {Reachability::Disconnected, Reachability::Online, Reachability::Disconnected,
                         Reachability::Online}, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        NetworkReturnWatch watch;
        QSignalSpy returned(&watch, &NetworkReturnWatch::returned);
        for (const Reachability reachability : c.reports)
            watch.noteReachability(reachability);
        EXPECT_EQ(returned.count(), c.returns);
    }
}

} // namespace
} // namespace ostrel
