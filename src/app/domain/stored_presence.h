#pragma once

#include <QString>

#include <optional>

namespace ostrel {

// The user's own chosen standard status and X-status, as stored.
struct StoredPresence {
    std::optional<QString> standardId = std::nullopt;
    // The X-status title; published as the presence status text.
    std::optional<QString> xStatus = std::nullopt;
    bool birthday = false;
    std::optional<QString> xstatusId = std::nullopt;
    std::optional<QString> xstatusDesc = std::nullopt;

    bool operator==(const StoredPresence &) const = default;
};

// The controller's mutable copy of the own presence.
struct OwnPresence {
    std::optional<QString> standardId;
    std::optional<QString> xStatus;
    bool birthday = false;
    std::optional<QString> xstatusId;
    std::optional<QString> xstatusDesc;

    StoredPresence snapshot() const;
    void loadFrom(const StoredPresence &stored);
};

} // namespace ostrel
