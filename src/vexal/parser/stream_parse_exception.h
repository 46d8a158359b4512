#pragma once

#include "vexal/parser/stream_object.h"
#include "vexal/vexal_exception.h"

#include <vector>

namespace vexal {

// Inbound text the stream parser will not read. It ends the stream: the
// parser refuses further input until it is reset.
class StreamParseException : public VexalException {
public:
    enum class Reason {
        MalformedXml,  // not well-formed, or not UTF-8
        RestrictedXml, // XML that XMPP forbids: DOCTYPE, entity declarations, processing instructions, comments
        TooDeep,       // elements nested beyond the parser's depth limit
        TooLarge,      // one top-level element beyond the parser's size limit
        Stopped,       // input after an earlier failure, before a reset
    };

    StreamParseException(Reason reason, QString message, std::vector<StreamObject> completed = {});

    Reason reason() const noexcept { return reason_; }
    // What the failing piece completed before the failure, in the order feed()
    // would have returned it, so the caller can still handle it.
    const std::vector<StreamObject> &completed() const noexcept { return completed_; }

private:
    Reason reason_;
    std::vector<StreamObject> completed_;
};

} // namespace vexal
