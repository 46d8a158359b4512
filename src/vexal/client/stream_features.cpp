/*
 * Turns the server's feature list into typed members plus the `announced` names, which VexalBase
 * consults to decide what to negotiate. Children are recognised by local name alone, and unknown
 * ones are skipped.
 */
#include "vexal/client/stream_features.h"

namespace vexal {

StreamFeatures StreamFeatures::fromXml(const XmlElement &element) {
    StreamFeatures features;
    for (const XmlElement *child : element.childElements()) {
        const QStringView local = child->localName();
        if (local == u"starttls")
            features.startTls = StartTLS::fromXml(*child);
        else if (local == u"mechanisms")
            features.mechanisms = SASLMechanisms::fromXml(*child);
        else if (local == u"bind")
            features.bind = Bind::fromXml(*child);
        else if (local == u"sm")
            features.streamManagement = true;
        else
            continue;
        // A repeated feature replaces the earlier value but keeps its first place in the list:
        // `bind`, `sm`, `bind` gives "bind", "sm".
        if (!features.announced.contains(local))
            features.announced.append(local.toString());
    }
    return features;
}

XmlElement StreamFeatures::toXml() const {
    XmlElement element(QStringLiteral("stream:features"));
    if (startTls)
        element.appendChild(startTls->toXml());
    if (mechanisms)
        element.appendChild(mechanisms->toXml());
    if (bind)
        element.appendChild(bind->toXml());
    return element;
}

} // namespace vexal
