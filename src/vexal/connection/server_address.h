#pragma once

#include <QString>
#include <QStringView>

namespace vexal {

// Where the client's WebSocket endpoint listens: a host and a port. The host
// is what TLS verifies and never carries the port; a JID's domain is taken
// from the JID, never from here.
class ServerAddress {
public:
    static constexpr quint16 defaultPort = 443;

    explicit ServerAddress(QString host, quint16 port = defaultPort);

    // Reads "HOST", "HOST:PORT", "[IPv6]" or "[IPv6]:PORT" (blanks around are
    // ignored). Text with more than one colon and no brackets is a bare IPv6
    // address on the default port: a port after an IPv6 address needs the
    // brackets. Throws ServerAddressException for an empty host, a port that
    // is not a number from 1 to 65535, malformed brackets or a host with
    // characters no host name has.
    static ServerAddress fromText(QStringView text);

    // Without brackets, also for an IPv6 address.
    const QString &host() const noexcept { return host_; }
    quint16 port() const noexcept { return port_; }
    bool isIpv6() const;
    // The host as written in a URL or a JID: an IPv6 address in brackets.
    QString bracketedHost() const;
    // The host, with ":PORT" unless the port is the default one.
    QString authority() const;
    // "wss://" + authority() + path.
    QString webSocketUrl(QStringView path) const;

    bool operator==(const ServerAddress &) const = default;

private:
    QString host_;
    quint16 port_;
};

} // namespace vexal
