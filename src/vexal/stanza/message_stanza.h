#pragma once

#include "vexal/stanza/stanza.h"

namespace vexal {

// A payload carried in a message, or inside another payload (delay, forwarded,
// stanza ids, forms, archive results, PEP events...).
class MessageStanza : public Stanza {};

} // namespace vexal
