#pragma once

#include "vexal/parser/stream_element.h"
#include "vexal/parser/stream_footer.h"
#include "vexal/parser/stream_header.h"

#include <variant>

namespace vexal {

// One thing the stream parser recognised in the inbound text.
using StreamObject = std::variant<StreamHeader, StreamFooter, StreamElement>;

} // namespace vexal
