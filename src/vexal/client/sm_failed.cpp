/*
 * Reads and writes the refusal, keeping the reason as a generic node so that an unfamiliar
 * condition survives too.
 */
#include "vexal/client/sm_failed.h"

#include "vexal/client/sm_namespace.h"
#include "vexal/stanza/vexal_utils.h"

namespace vexal {

QString SMFailed::conditionText() const { return condition ? condition->name : QString(); }

SMFailed SMFailed::fromXml(const XmlElement &element) {
    SMFailed failed;
    // An empty element leaves `condition` unset; of several children only the last is kept and
    // written back.
    const auto children = element.childElements();
    if (!children.empty())
        failed.condition = Node::fromXml(*children.back());
    return failed;
}

XmlElement SMFailed::toXml() const {
    XmlElement element = VexalUtils::xmlElement(QStringLiteral("failed"), {}, smNamespace());
    if (condition)
        element.appendChild(condition->toXml());
    return element;
}

} // namespace vexal
