#pragma once

#include <QNetworkInformation>
#include <QObject>

namespace ostrel {

// Tells when the network comes back: the system's reachability turning
// online after it was known not to be. A connection that waits out its
// reconnect delay can then try again at once.
class NetworkReturnWatch : public QObject {
    Q_OBJECT

public:
    explicit NetworkReturnWatch(QObject *parent = nullptr);

    // Follows the system's reachability through Qt's default backend; without
    // one (no network manager on the system bus) it logs that and stays quiet.
    void followSystem();
    // One reachability report; the system's reports come through here, and
    // tests play their own.
    void noteReachability(QNetworkInformation::Reachability reachability);

Q_SIGNALS:
    void returned();

private:
    bool offline_ = false;
};

} // namespace ostrel
