/*
 * Starts the driver program as a child process, sends it one-line commands on standard input and
 * picks its answers out of the log text on its output. The answers arrive through Qt's signals:
 * _read() stores them in ready_, lastStatus_ and sent_, and the waiting methods watch those
 * fields, so a wait works only while events are being handled. The order is start(), waitReady(),
 * then commands; after quit() or kill() the object can start again on the same folder.
 */
#include "driver_process.h"

#include "fault_server.h"
#include "wait_until.h"

#include <QDir>
#include <QProcessEnvironment>

#include <signal.h>

#include <stdexcept>

namespace ostrel::testing {

using namespace std::chrono_literals;

DriverProcess::DriverProcess(QString dataDir, QString jid, QString password, QString peer, QString serverAddress)
    : dataDir_(std::move(dataDir)), jid_(std::move(jid)), password_(std::move(password)), peer_(std::move(peer)),
      serverAddress_(std::move(serverAddress)), log_(dataDir_ + QStringLiteral(".log")) {
    // Opened once and left open, so one log holds all runs of this object. The folder around it
    // must already exist, because mkpath() comes only in start().
    if (!log_.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write the driver log " + log_.fileName().toStdString());
    QObject::connect(&process_, &QProcess::readyReadStandardOutput, [this] { _read(); });
    process_.setProcessChannelMode(QProcess::MergedChannels);
    auto environment = QProcessEnvironment::systemEnvironment();
    // The password never goes on the command line.
    environment.insert(QStringLiteral("OSTREL_FAULT_PASSWORD"), password_);
    environment.insert(QStringLiteral("SSL_CERT_FILE"), FaultServer::caFile());
    environment.insert(QStringLiteral("VEXAL_TEST_NATIVE"), QStringLiteral("1"));
    environment.insert(QStringLiteral("VEXAL_TEST_PGP"), QStringLiteral("1"));
    process_.setProcessEnvironment(environment);
}

DriverProcess::~DriverProcess() {
    if (running()) {
        _signal(SIGCONT);
        process_.kill();
        // Waits here, while log_ and pending_ still exist, since the wait may hand the last output
        // to _read().
        process_.waitForFinished(5000);
    }
}

void DriverProcess::start() {
    if (running())
        throw std::logic_error("the driver is still running");
    QDir().mkpath(dataDir_);
    // These belong to one run, while sent_ carries on across runs just as the store in the folder
    // does.
    ready_ = false;
    lastStatus_.reset();
    // A killed run can leave half a line behind: "@fault se" joined to "@fault ready" would hide
    // the ready answer.
    pending_.clear();
    log_.write("---- run " + QByteArray::number(++runs_) + " ----\n");
    process_.start(QStringLiteral(OSTREL_FAULT_DRIVER),
                   {QStringLiteral("--data"), dataDir_, QStringLiteral("--jid"), jid_, QStringLiteral("--server"),
                    serverAddress_, QStringLiteral("--peer"), peer_});
    waitUntil([this] { return process_.state() == QProcess::Running; }, 10s);
}

void DriverProcess::waitReady(std::chrono::milliseconds limit) {
    waitUntil([this] { return ready_ || !running(); }, limit);
    if (!ready_)
        throw std::runtime_error("the driver exited before signing in; see " + log_.fileName().toStdString());
}

void DriverProcess::send(int count, const QString &prefix, int gapMs) {
    _command(QStringLiteral("send %1 %2 %3").arg(count).arg(prefix).arg(gapMs));
}

DriverStatus DriverProcess::status(std::chrono::milliseconds limit) {
    // An answer from an earlier call must not satisfy this wait.
    lastStatus_.reset();
    _command(QStringLiteral("status"));
    waitUntil([this] { return lastStatus_.has_value() || !running(); }, limit);
    if (!lastStatus_)
        throw std::runtime_error("the driver gave no status; see " + log_.fileName().toStdString());
    return *lastStatus_;
}

void DriverProcess::quit() {
    _command(QStringLiteral("quit"));
    waitUntil([this] { return !running(); }, 30s);
}

void DriverProcess::kill() {
    _signal(SIGKILL);
    waitUntil([this] { return !running(); }, 10s);
}

// A stopped process still counts as running(), and commands written meanwhile wait until it
// continues.
void DriverProcess::suspend() { _signal(SIGSTOP); }

void DriverProcess::resume() { _signal(SIGCONT); }

void DriverProcess::_signal(int number) {
    // Only the driver itself: a pid of 0 would name the whole process group.
    const auto pid = static_cast<pid_t>(process_.processId());
    if (running() && pid > 0)
        ::kill(pid, number);
}

void DriverProcess::_command(const QString &line) {
    process_.write((line + u'\n').toUtf8());
}

void DriverProcess::_read() {
    const QByteArray bytes = process_.readAllStandardOutput();
    log_.write(bytes);
    log_.flush();
    pending_.append(bytes);
    qsizetype end;
    // A piece of output may end inside a line; that tail stays in pending_ until its newline
    // arrives.
    while ((end = pending_.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(pending_.left(end));
        pending_.remove(0, end + 1);
        if (!line.startsWith(QStringLiteral("@fault ")))
            continue;
        const QStringList words = line.mid(7).split(u' ', Qt::SkipEmptyParts);
        if (words.value(0) == QStringLiteral("ready")) {
            ready_ = true;
        } else if (words.value(0) == QStringLiteral("sent") && words.size() == 3) {
            sent_.push_back({words[1], words[2]});
        } else if (words.value(0) == QStringLiteral("status")) {
            DriverStatus status;
            for (const QString &pair : words.mid(1)) {
                const auto key = pair.section(u'=', 0, 0);
                // A missing value or text that is no number counts as 0, and an unknown key is
                // ignored.
                const int value = pair.section(u'=', 1).toInt();
                if (key == QStringLiteral("outgoing"))
                    status.outgoing = value;
                else if (key == QStringLiteral("pending"))
                    status.pending = value;
                else if (key == QStringLiteral("incoming"))
                    status.incoming = value;
                else if (key == QStringLiteral("session"))
                    status.sessionReady = value == 1;
            }
            lastStatus_ = status;
        }
    }
}

} // namespace ostrel::testing
