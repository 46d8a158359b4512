#pragma once

#include "vexal/stanza/stanza.h"

namespace vexal {

// A payload carried in an IQ (bind, discovery, commands, archive queries...).
class IQStanza : public Stanza {};

} // namespace vexal
