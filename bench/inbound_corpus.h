#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

// The kinds of inbound stanza a signed-in client sees, in the order the
// corpus summary lists them.
enum class StanzaKind {
    ChatMessage,
    Receipt,
    ChatState,
    CarbonReceived,
    CarbonSent,
    ArchiveResult,
    Presence,
    IqResult,
};
inline constexpr std::size_t kStanzaKindCount = 8;

std::string_view stanzaKindName(StanzaKind kind);

// Inbound XMPP-over-WebSocket traffic (RFC 7395): every frame is one
// complete top-level element carrying its own xmlns, and the transport may
// hand several frames over as one piece.
struct InboundCorpus {
    std::vector<std::string> frames;
    // The same frames, joined the way the transport delivers them.
    std::vector<std::string> pieces;
    std::size_t bytes = 0;
    std::array<std::size_t, kStanzaKindCount> kindCounts{};

    // One line: frame and piece counts, size, and the share of each kind.
    std::string summary() const;
};

// Generated from a fixed seed on first use, so every run reads the same bytes.
const InboundCorpus &inboundCorpus();

} // namespace bench
