/*
 * Reads a server failure into generic nodes and writes it back from them, picking out the text and
 * the condition.
 */
#include "vexal/sasl/sasl_failure.h"

#include "vexal/sasl/sasl_namespace.h"
#include "vexal/stanza/vexal_utils.h"

namespace vexal {

SASLFailure SASLFailure::fromXml(const XmlElement &element) {
    SASLFailure failure;
    for (const XmlElement *child : element.childElements()) {
        // The first "text" child wins, and it is still added to nodes below, because toXml writes
        // from nodes and never from reason.
        if (child->localName() == u"text" && !failure.reason)
            failure.reason = child->innerText();
        failure.nodes.push_back(Node::fromXml(*child));
    }
    return failure;
}

std::optional<QString> SASLFailure::condition() const {
    for (const Node &node : nodes) {
        if (node.name != u"text")
            return node.name;
    }
    // Reached when the failure is empty or holds only "text" children.
    return std::nullopt;
}

XmlElement SASLFailure::toXml() const {
    XmlElement element = VexalUtils::xmlElement(QStringLiteral("failure"), {}, saslNamespace());
    for (const Node &node : nodes)
        element.appendChild(node.toXml());
    return element;
}

} // namespace vexal
