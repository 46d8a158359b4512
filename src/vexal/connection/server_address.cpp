/*
 * Turns address text into a checked host and port and writes the pair back as URL parts. fromText
 * trims the input, then takes one of three routes: bracketed IPv6, bare IPv6, or a name with an
 * optional port. Its errors carry the whole trimmed text, not just the faulty piece. The host is
 * stored without brackets; bracketedHost, authority and webSocketUrl build on one another to add
 * brackets, port and scheme.
 */
#include "vexal/connection/server_address.h"

#include "vexal/connection/server_address_exception.h"

#include <QHostAddress>

#include <algorithm>

namespace vexal {

namespace {

using Reason = ServerAddressException::Reason;

quint16 parsePort(QStringView digits, const QString &text) {
    // Only plain digits: no sign, blank or hexadecimal prefix slips through.
    const bool plain = !digits.isEmpty() && digits.size() <= 5
        && std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    // The five-digit limit keeps toInt from overflowing. 65536 passes that test and is refused by
    // the range check below; 00443 is read as 443.
    const int port = plain ? digits.toInt() : 0;
    if (port < 1 || port > 65535)
        throw ServerAddressException(Reason::invalidPort, text);
    return static_cast<quint16>(port);
}

bool isIpv6Literal(const QString &host) {
    const QHostAddress address(host);
    // QHostAddress parses IPv4 text too, so a non-null address alone does not prove IPv6.
    return !address.isNull() && address.protocol() == QAbstractSocket::IPv6Protocol;
}

void checkHostCharacters(QStringView host, const QString &text) {
    // Anything that would change where a URL points, or cannot be in a name.
    const bool bad = std::any_of(host.begin(), host.end(), [](QChar c) {
        return c.isSpace() || c.category() == QChar::Other_Control || c == u'/' || c == u'\\' || c == u'@'
            || c == u'?' || c == u'#' || c == u'[' || c == u']' || c == u'%';
    });
    if (bad)
        throw ServerAddressException(Reason::invalidHost, text);
}

} // namespace

ServerAddress::ServerAddress(QString host, quint16 port) : host_(std::move(host)), port_(port) {}

ServerAddress ServerAddress::fromText(QStringView input) {
    const QStringView trimmed = input.trimmed();
    const QString text = trimmed.toString();
    if (trimmed.startsWith(u'[')) {
        const qsizetype close = trimmed.indexOf(u']');
        if (close < 0)
            throw ServerAddressException(Reason::malformedBrackets, text);
        // For "[::1]:5222", close is 4, the host is "::1" and the rest is ":5222". "[]" gives an
        // empty host.
        const QString host = trimmed.sliced(1, close - 1).toString();
        if (host.isEmpty())
            throw ServerAddressException(Reason::emptyHost, text);
        if (!isIpv6Literal(host) || host.contains(u'%'))
            throw ServerAddressException(Reason::malformedBrackets, text);
        const QStringView rest = trimmed.sliced(close + 1);
        if (rest.contains(u'[') || rest.contains(u']'))
            throw ServerAddressException(Reason::malformedBrackets, text);
        if (rest.isEmpty())
            return ServerAddress(host);
        if (!rest.startsWith(u':'))
            throw ServerAddressException(Reason::malformedBrackets, text);
        return ServerAddress(host, parsePort(rest.sliced(1), text));
    }
    if (trimmed.contains(u'[') || trimmed.contains(u']'))
        throw ServerAddressException(Reason::malformedBrackets, text);

    const qsizetype colons = trimmed.count(u':');
    if (colons > 1) {
        // A bare IPv6 address; its last group is never read as a port.
        if (!isIpv6Literal(text))
            throw ServerAddressException(Reason::malformedBrackets, text);
        return ServerAddress(text);
    }
    const qsizetype colon = trimmed.indexOf(u':');
    // "example.org:5222" splits at index 11. "example.org:" leaves no digits and fails as
    // invalidPort; ":443" fails as emptyHost.
    const QStringView host = colon < 0 ? trimmed : trimmed.first(colon);
    if (host.isEmpty())
        throw ServerAddressException(Reason::emptyHost, text);
    checkHostCharacters(host, text);
    if (colon < 0)
        return ServerAddress(host.toString());
    return ServerAddress(host.toString(), parsePort(trimmed.sliced(colon + 1), text));
}

// fromText cuts a name at its colon, so a host it returns contains a colon only when it is an IPv6
// address.
bool ServerAddress::isIpv6() const { return host_.contains(u':'); }

QString ServerAddress::bracketedHost() const {
    return isIpv6() ? u'[' + host_ + u']' : host_;
}

QString ServerAddress::authority() const {
    return port_ == defaultPort ? bracketedHost() : bracketedHost() + u':' + QString::number(port_);
}

QString ServerAddress::webSocketUrl(QStringView path) const {
    // The path is appended as it stands, so it needs its leading "/" to stay apart from the host
    // or port.
    return QStringLiteral("wss://") + authority() + path.toString();
}

} // namespace vexal
