/*
 * Builds the empty `r` element; the packet has no fields, so reading ignores the element passed
 * in.
 */
#include "vexal/client/sm_request.h"

#include "vexal/client/sm_namespace.h"
#include "vexal/stanza/vexal_utils.h"

namespace vexal {

SMRequest SMRequest::fromXml(const XmlElement &) { return {}; }

XmlElement SMRequest::toXml() const { return VexalUtils::xmlElement(QStringLiteral("r"), {}, smNamespace()); }

} // namespace vexal
