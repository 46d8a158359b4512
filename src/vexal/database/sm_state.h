#pragma once

#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <optional>

namespace vexal {

// The stream-management state of one account: the server's stream id and the
// stanza counters, all modulo 2^32.
struct SMState {
    QString id;
    quint32 sequence = 0; // counted outgoing stanzas; key of the latest unacknowledged one
    quint32 handled = 0;  // counted incoming stanzas
    quint32 lastAck = 0;  // the last h received from the server

    SMState copyWith(std::optional<quint32> sequence = std::nullopt, std::optional<quint32> handled = std::nullopt,
                     std::optional<quint32> lastAck = std::nullopt) const;

    // Keys "id", "sequence", "handled", "last_ack".
    QVariantMap toMap() const;
    // Missing numbers count as 0; numbers are taken modulo 2^32.
    static SMState fromMap(const QVariantMap &map);

    bool operator==(const SMState &) const = default;
};

} // namespace vexal
