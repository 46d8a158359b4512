#pragma once

#include "domain/chat_message.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace ostrel::testing {

// What went wrong with the messages one side sent to the other, read from
// both stores once the exchange has settled.
struct DirectionFindings {
    int sent = 0;
    int lost = 0;
    int duplicated = 0;
    // Still pending at the sender although the receiver has them (counted
    // here instead of as problems only where the caller tolerates it).
    int unconfirmed = 0;
    // One line per fault, for the failure message.
    QStringList problems;
};

// Compares the messages `sender` stored as outgoing to its peer with what the
// receiver stored from it. Each must be stored exactly once on each side (by
// localId, which is also its origin-id, and by its unique body), with the same
// body; none failed that the receiver has; each marked delivered (or
// displayed); none still pending. `reported` are the bodies the sender
// reported as stored: one missing from the sender's own store is lost too.
// With `tolerateUnconfirmed`, a message still pending although the receiver
// has it is counted in `unconfirmed` instead of being a problem.
DirectionFindings compareDirection(const QString &label, const QList<ChatMessage> &sender,
                                   const QList<ChatMessage> &receiver, const QStringList &reported,
                                   bool tolerateUnconfirmed = false);

// The counts of one scenario, printed as a table row for the report.
struct FaultTally {
    QString scenario;
    quint32 seed = 0;
    int sent = 0;
    int cuts = 0;
    int restarts = 0;
    int kills = 0;
    int stops = 0;
    int lost = 0;
    int duplicated = 0;
    int unconfirmed = 0;

    void add(const DirectionFindings &findings) {
        sent += findings.sent;
        lost += findings.lost;
        duplicated += findings.duplicated;
        unconfirmed += findings.unconfirmed;
    }
    QString row() const;
    static QString header();
};

} // namespace ostrel::testing
