/*
 * Runs a python3-dbusmock template as a child process and talks to it over D-Bus. The constructor
 * blocks until the template's bus name has an owner, the process ends or a time limit passes, and
 * keeps the outcome in a flag that callers check before they rely on the service. Queries and
 * signal requests are blocking calls to the mock's control interface on the template's main
 * object, sent over the same connection that watched for the name.
 */
#include "dbus_mock_service.h"

#include "wait_until.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcessEnvironment>

#include <utility>

namespace ostrel::testing {
namespace {

const QString kMockInterface = QStringLiteral("org.freedesktop.DBus.Mock");

} // namespace

DbusMockService::DbusMockService(Options options, QDBusConnection bus)
    : options_(std::move(options)), bus_(std::move(bus)) {
    QStringList arguments{QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--template"),
                          options_.templateName};
    if (!options_.parameters.isEmpty())
        arguments << QStringLiteral("--parameters") << options_.parameters;
    if (!options_.systemBusAddress.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Set for the child alone; the test's own environment keeps its system bus address.
        environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), options_.systemBusAddress);
        process_.setProcessEnvironment(environment);
        arguments << QStringLiteral("--system");
    } else {
        arguments << QStringLiteral("--session");
    }
    // It logs every call it receives on its output.
    process_.setStandardOutputFile(QProcess::nullDevice());
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Debian's python3-dbusmock belongs to the system's Python.
    process_.start(QStringLiteral("/usr/bin/python3"), arguments);
    if (!process_.waitForStarted(5000))
        return;
    try {
        // A process that exits early ends the wait at once instead of using up the 20 seconds.
        waitUntil([this] {
            return process_.state() != QProcess::Running ||
                   bus_.interface()->isServiceRegistered(options_.busName).value();
        }, std::chrono::seconds(20));
    } catch (const TaskTimeout &) {
        return;
    }
    // The wait also ends when the process has exited, so its state is read again here.
    running_ = process_.state() == QProcess::Running;
}

DbusMockService::~DbusMockService() {
    stop();
}

void DbusMockService::stop() {
    // Lets the destructor follow an explicit stop().
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.terminate();
    process_.waitForFinished(5000);
    running_ = false;
}

QList<QVariantList> DbusMockService::calls(const QString &method) const {
    const QDBusMessage reply = bus_.call(QDBusMessage::createMethodCall(options_.busName, options_.objectPath,
                                                                        kMockInterface,
                                                                        QStringLiteral("GetMethodCalls"))
                                         << method);
    QList<QVariantList> calls;
    // A failed query gives an empty list too, the same as a method that was never called.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return calls;
    // a(tav): the time of each call and its arguments.
    const QDBusArgument list = reply.arguments().constFirst().value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        quint64 time = 0;
        QVariantList callArguments;
        list.beginStructure();
        // Read in the order of the signature; the time is taken out only to reach the arguments.
        list >> time >> callArguments;
        list.endStructure();
        calls << callArguments;
    }
    list.endArray();
    return calls;
}

bool DbusMockService::emitSignal(const QString &interface, const QString &name, const QString &signature,
                                 const QVariantList &arguments) const {
    QVariantList wrapped;
    for (const QVariant &argument : arguments)
        wrapped << QVariant::fromValue(QDBusVariant(argument));
    const QDBusMessage reply = bus_.call(
        QDBusMessage::createMethodCall(options_.busName, options_.objectPath, kMockInterface,
                                       QStringLiteral("EmitSignal"))
        << interface << name << signature << wrapped);
    // True means that the mock answered the request, not that a receiver has handled the signal
    // yet.
    return reply.type() == QDBusMessage::ReplyMessage;
}

} // namespace ostrel::testing
