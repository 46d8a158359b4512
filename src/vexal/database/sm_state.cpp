/*
 * Copies a state with some counters replaced and converts it to and from a variant map, where each
 * unsigned 32-bit counter travels as a signed 64-bit number so that values above 2^31 keep their
 * sign.
 */
#include "vexal/database/sm_state.h"

namespace vexal {

SMState SMState::copyWith(std::optional<quint32> newSequence, std::optional<quint32> newHandled,
                          std::optional<quint32> newLastAck) const {
    return SMState{id, newSequence.value_or(sequence), newHandled.value_or(handled), newLastAck.value_or(lastAck)};
}

QVariantMap SMState::toMap() const {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("sequence"), static_cast<qint64>(sequence)},
            {QStringLiteral("handled"), static_cast<qint64>(handled)},
            {QStringLiteral("last_ack"), static_cast<qint64>(lastAck)}};
}

SMState SMState::fromMap(const QVariantMap &map) {
    const auto counter = [&map](const QString &key) {
        // A missing key reads as 0, and the cast keeps the low 32 bits: 4294967297 becomes 1.
        return static_cast<quint32>(map.value(key).toLongLong());
    };
    return SMState{map.value(QStringLiteral("id")).toString(), counter(QStringLiteral("sequence")),
                   counter(QStringLiteral("handled")), counter(QStringLiteral("last_ack"))};
}

} // namespace vexal
