/*
 * Moves the message into the base exception and takes over the objects completed before the
 * failure.
 */
#include "vexal/parser/stream_parse_exception.h"

#include <utility>

namespace vexal {

StreamParseException::StreamParseException(Reason reason, QString message, std::vector<StreamObject> completed)
    : VexalException(std::move(message)), reason_(reason), completed_(std::move(completed)) {}

} // namespace vexal
