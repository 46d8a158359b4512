#include "vexal/stanza/stanza.h"

#include "vexal/stanza/vexal_utils.h"
#include "vexal/vexal_internal_exception.h"

#include <functional>
#include <vector>

namespace vexal {
namespace {

using PayloadReader = std::function<StanzaPtr(const XmlElement &)>;

struct PayloadRoute {
    std::function<bool(const QString &tag)> matches;
    PayloadReader read;
};

// The payload classes in the order they are tried; the first match decides.
const std::vector<PayloadRoute> &payloadRoutes() {
    static const std::vector<PayloadRoute> routes{};
    return routes;
}

} // namespace

StanzaPtr Stanza::payloadFromXml(const QString &tag, const XmlElement &element) {
    for (const auto &route : payloadRoutes()) {
        if (route.matches(tag))
            return route.read(element);
    }
    throw VexalInternalException::stanzaNotFound(element.localName().toString(),
                                                 VexalUtils::generateNamespacedElement(element));
}

} // namespace vexal
