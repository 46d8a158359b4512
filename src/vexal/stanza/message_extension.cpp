/*
 * Writes the kept element when there is one, else falls back to Node.
 */
#include "vexal/stanza/message_extension.h"

namespace vexal {

XmlElement MessageExtension::toXml() const { return element ? *element : Node::toXml(); }

QString MessageExtension::toString() const { return toXml().toString(); }

} // namespace vexal
