/*
 * Remembers whether the network was last known to be away and signals when it turns online again.
 * The system's reports and direct calls share noteReachability, so both follow the same rules.
 */
#include "services/network_return_watch.h"

#include "vexal/log/log.h"

namespace ostrel {

NetworkReturnWatch::NetworkReturnWatch(QObject *parent) : QObject(parent) {}

void NetworkReturnWatch::followSystem() {
    if (!QNetworkInformation::loadDefaultBackend()) {
        vexal::Log::current().info(QStringLiteral("[network] no reachability backend; network changes are not followed"));
        return;
    }
    QNetworkInformation *information = QNetworkInformation::instance();
    // The state at the start is noted too: beginning offline makes the first online report count
    // as a return, while beginning online emits nothing.
    noteReachability(information->reachability());
    connect(information, &QNetworkInformation::reachabilityChanged, this, &NetworkReturnWatch::noteReachability);
}

void NetworkReturnWatch::noteReachability(QNetworkInformation::Reachability reachability) {
    using Reachability = QNetworkInformation::Reachability;
    switch (reachability) {
    case Reachability::Online:
        // Repeated online reports stay silent, since the flag is cleared with the first.
        if (offline_) {
            offline_ = false;
            Q_EMIT returned();
        }
        break;
    case Reachability::Disconnected:
    case Reachability::Local:
    case Reachability::Site:
        offline_ = true;
        break;
    case Reachability::Unknown:
        // Says nothing either way.
        break;
    }
}

} // namespace ostrel
