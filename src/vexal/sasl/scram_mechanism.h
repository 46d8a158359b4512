/*
 * Defines the SCRAM mechanisms as one base class that does the work and four subclasses that
 * differ only in the name, priority and hash they pass to its protected constructor. The exchange
 * state lives in the Scram object they are given, not in the mechanism.
 */
#pragma once

#include "vexal/sasl/mechanism.h"

#include <memory>

namespace vexal {

// A forward declaration is enough here, because a shared_ptr member may point to an incomplete
// type.
class Scram;

// A SCRAM-SHA-* mechanism: the client-first message, the proof for the
// server's challenge, and the check of the server's signature on success.
class ScramMechanism : public Mechanism {
public:
    const QString &hashName() const noexcept { return hashName_; }

    QString process() override;
    QString challenge(const QString &challengeText) override;
    bool verifySuccess(const QString &successText) const override;
    void reset() override;

protected:
    ScramMechanism(QString name, int priority, QString hashName, std::shared_ptr<Scram> scram);

private:
    QString hashName_;
    // Mechanisms given the same pointer share one exchange, so starting one replaces the other's.
    std::shared_ptr<Scram> scram_;
};

class SASLSHA1 : public ScramMechanism {
public:
    explicit SASLSHA1(std::shared_ptr<Scram> scram)
        : ScramMechanism(QStringLiteral("SCRAM-SHA-1"), 80, QStringLiteral("SHA-1"), std::move(scram)) {}
};

class SASLSHA256 : public ScramMechanism {
public:
    explicit SASLSHA256(std::shared_ptr<Scram> scram)
        : ScramMechanism(QStringLiteral("SCRAM-SHA-256"), 70, QStringLiteral("SHA-256"), std::move(scram)) {}
};

class SASLSHA384 : public ScramMechanism {
public:
    explicit SASLSHA384(std::shared_ptr<Scram> scram)
        : ScramMechanism(QStringLiteral("SCRAM-SHA-384"), 71, QStringLiteral("SHA-384"), std::move(scram)) {}
};

class SASLSHA512 : public ScramMechanism {
public:
    explicit SASLSHA512(std::shared_ptr<Scram> scram)
        : ScramMechanism(QStringLiteral("SCRAM-SHA-512"), 72, QStringLiteral("SHA-512"), std::move(scram)) {}
};

} // namespace vexal
