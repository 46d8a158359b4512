#pragma once

#include "vexal/vexal_exception.h"

namespace vexal {

// An address that cannot be parsed, prepared or validated.
class JabberIDException : public VexalException {
public:
    using VexalException::VexalException;
};

} // namespace vexal
