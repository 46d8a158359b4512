/*
 * Picks the packet type for a stream-management element by its local name and lets that type's
 * fromXml() read the contents. The namespace is not examined here, so the caller has to select it
 * first. Errors from a malformed `h` pass through to the caller.
 */
#include "vexal/client/stream_management.h"

#include "vexal/client/sm_answer.h"
#include "vexal/client/sm_enabled.h"
#include "vexal/client/sm_failed.h"
#include "vexal/client/sm_namespace.h"
#include "vexal/client/sm_request.h"
#include "vexal/client/sm_resumed.h"
#include "vexal/vexal_internal_exception.h"

namespace vexal {

PacketPtr StreamManagement::parse(const XmlElement &element) {
    const QStringView local = element.localName();
    if (local == u"enabled")
        return std::make_shared<SMEnabled>(SMEnabled::fromXml(element));
    if (local == u"resumed")
        return std::make_shared<SMResumed>(SMResumed::fromXml(element));
    if (local == u"r")
        return std::make_shared<SMRequest>(SMRequest::fromXml(element));
    if (local == u"a")
        return std::make_shared<SMAnswer>(SMAnswer::fromXml(element));
    if (local == u"failed")
        return std::make_shared<SMFailed>(SMFailed::fromXml(element));
    // `enable` and `resume` end up here too, since a client only sends them.
    throw VexalInternalException::unexpectedPacket(smNamespace(), local.toString());
}

} // namespace vexal
