#pragma once

#include "vexal/sasl/mechanism.h"
#include "vexal/sasl/sasl.h"
#include "vexal/stanza/packet.h"

#include <QString>

namespace vexal {

// What the SASL feature needs of its client and connection. The client
// implements it; tests use a fake.
class SASLNegotiationHost {
public:
    virtual ~SASLNegotiationHost() = default;

    // Whether SASL already succeeded on this connection.
    virtual bool isAuthenticated() const = 0;
    // Records that SASL succeeded on this connection.
    virtual void markAuthenticated() = 0;
    // The source of the default credentials.
    virtual SASLCredentialSource credentialSource() const = 0;
    // The prepared credentials of the chosen mechanism replace the client's.
    virtual void storeCredentials(const SASLCredentials &credentials) = 0;

    virtual void send(PacketPtr packet) = 0;
    // Opens the stream again after a success.
    virtual void restartStream() = 0;
    // `consume`: whether the queued packets are sent first.
    virtual void disconnect(bool consume) = 0;
    // The "failedAuthentication" event.
    virtual void failedAuthentication(const QString &text) = 0;
};

} // namespace vexal
