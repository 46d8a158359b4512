/*
 * Checks one direction of an exchange by indexing both stores by localId and by body, then walking
 * the sender's messages against the receiver's index. Messages of the opposite direction are
 * skipped through isOutgoing, so the same two lists can be passed again with their roles swapped.
 * Faults become lines of text, and the counts go into FaultTally, whose row() prints them under
 * header().
 */
#include "exchange_check.h"

#include <QHash>
#include <QSet>

namespace ostrel::testing {

DirectionFindings compareDirection(const QString &label, const QList<ChatMessage> &sender,
                                   const QList<ChatMessage> &receiver, const QStringList &reported,
                                   bool tolerateUnconfirmed) {
    DirectionFindings findings;
    QHash<QString, int> sentById, sentByBody;
    QHash<QString, QList<ChatMessage>> receivedById;
    QHash<QString, int> receivedByBody;
    for (const auto &message : sender) {
        if (!message.isOutgoing)
            continue;
        ++sentById[message.localId];
        ++sentByBody[message.body];
    }
    for (const auto &message : receiver) {
        if (message.isOutgoing)
            continue;
        receivedById[message.localId].append(message);
        ++receivedByBody[message.body];
    }
    const auto problem = [&](const QString &text) { findings.problems.append(label + QStringLiteral(": ") + text); };

    // Finds messages that were reported but are not in the store. They count as lost without
    // counting as sent, since sent comes from the sender's store alone.
    for (const QString &body : reported) {
        if (!sentByBody.contains(body)) {
            ++findings.lost;
            problem(QStringLiteral("reported as sent but not in the sender's store: ") + body);
        }
    }
    // Rows sharing a localId are judged once: an id stored twice gives sent 1 and duplicated 1.
    QSet<QString> seen;
    for (const auto &message : sender) {
        if (!message.isOutgoing || seen.contains(message.localId))
            continue;
        seen.insert(message.localId);
        ++findings.sent;
        const QString what = message.localId + QStringLiteral(" \"") + message.body + u'"';
        const auto copies = receivedById.value(message.localId);
        if (sentById[message.localId] > 1 || sentByBody[message.body] > 1) {
            ++findings.duplicated;
            problem(QStringLiteral("stored more than once by the sender: ") + what);
        }
        if (copies.isEmpty()) {
            ++findings.lost;
            // The body count catches a second copy under another id: if one body arrives under ids
            // A and B, A has one copy but the body counts 2.
            problem(QStringLiteral("never stored by the receiver: ") + what);
        } else if (copies.size() > 1 || receivedByBody.value(message.body) > 1) {
            ++findings.duplicated;
            problem(QStringLiteral("stored %1 times by the receiver: ").arg(copies.size()) + what);
        }
        for (const auto &copy : copies) {
            if (copy.body != message.body)
                problem(QStringLiteral("body changed on the way: ") + what + QStringLiteral(" arrived as \"") + copy.body + u'"');
        }
        // The order matters: a failed message the receiver lacks falls through to the last branch,
        // and a pending one is tolerated only if it arrived.
        if (message.deliveryStatus == ChatMessage::kFailed && !copies.isEmpty())
            problem(QStringLiteral("marked failed although the receiver has it: ") + what);
        else if (message.deliveryStatus == ChatMessage::kPending && tolerateUnconfirmed && !copies.isEmpty())
            ++findings.unconfirmed;
        else if (message.deliveryStatus == ChatMessage::kPending)
            problem(QStringLiteral("still pending: ") + what);
        else if (message.deliveryStatus != ChatMessage::kDelivered && message.deliveryStatus != ChatMessage::kDisplayed)
            problem(QStringLiteral("delivery mark %1: ").arg(message.deliveryStatus) + what);
    }
    // Adds problem lines only, so such a message fails the test without showing in the tally.
    for (auto it = receivedById.cbegin(); it != receivedById.cend(); ++it) {
        if (!sentById.contains(it.key()))
            problem(QStringLiteral("the receiver has a message the sender never stored: ") + it.key() + QStringLiteral(" \"") + it->first().body
                    + u'"');
    }
    return findings;
}

QString FaultTally::header() {
    return QStringLiteral(
        "| scenario | seed | messages sent | cuts | server restarts | kills | stops | lost | duplicated | unconfirmed |");
}

// The values must keep the column order of header().
QString FaultTally::row() const {
    return QStringLiteral("| %1 | %2 | %3 | %4 | %5 | %6 | %7 | %8 | %9 | %10 |")
        .arg(scenario)
        .arg(seed)
        .arg(sent)
        .arg(cuts)
        .arg(restarts)
        .arg(kills)
        .arg(stops)
        .arg(lost)
        .arg(duplicated)
        .arg(unconfirmed);
}

} // namespace ostrel::testing
