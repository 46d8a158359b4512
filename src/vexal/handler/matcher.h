#pragma once

#include "vexal/stanza/packet.h"

#include <QString>

namespace vexal {

// Decides whether a received packet is for a handler.
class Matcher {
public:
    virtual ~Matcher() = default;
    // A fixed label of the kind of matcher (empty for name matchers).
    virtual QString label() const = 0;
    virtual bool matches(const Packet &packet) const = 0;
};

} // namespace vexal
