#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace ostrel {

// The account's published key items (PEP), as the messaging service reaches
// them. Each operation answers "nothing found" (none or false) on a time-out
// or an error answer; it does not throw for those.
class KeyDirectory {
public:
    virtual ~KeyDirectory() = default;

    // The own public key item, or none.
    virtual QCoro::Task<std::optional<QString>> fetchOwnPublicBundle() = 0;
    // The own escrow blob item, or none.
    virtual QCoro::Task<std::optional<QString>> fetchOwnSecretBundle() = 0;
    // Publishes the service's current public key (and the escrow when this
    // device knows the recovery code); true when a publication succeeded.
    virtual QCoro::Task<bool> publishOwnKey() = 0;
};

} // namespace ostrel
