#pragma once

#include <QFile>
#include <QProcess>
#include <QString>

#include <chrono>
#include <optional>
#include <vector>

namespace ostrel::testing {

// What the driver reported it stored and handed to delivery.
struct SentRecord {
    QString localId;
    QString body;
};

// The driver's view of its store (its "status" answer).
struct DriverStatus {
    int outgoing = 0;
    int pending = 0;
    int incoming = 0;
    bool sessionReady = false;
};

// The test's handle on one run of fault_driver: a client in a process of its
// own on a data folder, which the test may kill, stop and start again. Its
// output goes to a log file next to the folder.
class DriverProcess {
public:
    DriverProcess(QString dataDir, QString jid, QString password, QString peer, QString serverAddress);
    ~DriverProcess();

    DriverProcess(const DriverProcess &) = delete;
    DriverProcess &operator=(const DriverProcess &) = delete;

    // Starts a new run on the same folder (the earlier one must have ended).
    void start();
    void waitReady(std::chrono::milliseconds limit = std::chrono::seconds(100));
    void send(int count, const QString &prefix, int gapMs);
    DriverStatus status(std::chrono::milliseconds limit = std::chrono::seconds(20));
    // Asks the driver to hang up and waits for it to exit.
    void quit();
    void kill();
    void suspend();
    void resume();

    const std::vector<SentRecord> &sent() const { return sent_; }
    bool running() const { return process_.state() != QProcess::NotRunning; }
    QString logFile() const { return log_.fileName(); }

private:
    void _read();
    void _command(const QString &line);
    void _signal(int number);

    QString dataDir_, jid_, password_, peer_, serverAddress_;
    QProcess process_;
    QFile log_;
    QByteArray pending_;
    bool ready_ = false;
    std::optional<DriverStatus> lastStatus_;
    std::vector<SentRecord> sent_;
    int runs_ = 0;
};

} // namespace ostrel::testing
