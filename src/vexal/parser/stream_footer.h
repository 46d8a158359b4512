#pragma once

namespace vexal {

// The end of a stream: "</stream:stream>", or a "stream:stream" start tag
// without attributes.
struct StreamFooter {
    bool operator==(const StreamFooter &) const = default;
};

} // namespace vexal
