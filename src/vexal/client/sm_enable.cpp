/*
 * Builds the `enable` request with a fixed `resume='true'`; the packet has no fields, so reading
 * one ignores the element's contents.
 */
#include "vexal/client/sm_enable.h"

#include "vexal/client/sm_namespace.h"
#include "vexal/stanza/vexal_utils.h"

namespace vexal {

SMEnable SMEnable::fromXml(const XmlElement &) { return {}; }

XmlElement SMEnable::toXml() const {
    return VexalUtils::xmlElement(QStringLiteral("enable"), {{QStringLiteral("resume"), QStringLiteral("true")}},
                                  smNamespace());
}

} // namespace vexal
