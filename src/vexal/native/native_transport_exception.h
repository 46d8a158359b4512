#pragma once

#include "vexal/vexal_exception.h"

namespace vexal {

// The native transport library is needed but could not be loaded.
class NativeTransportException : public VexalException {
public:
    using VexalException::VexalException;
};

} // namespace vexal
