/*
 * Converts a software version query or answer between XML and three optional texts. With none of
 * them set, toXml yields a bare query element.
 */
#include "vexal/plugins/version/version.h"

#include "vexal/stanza/namespaces.h"
#include "vexal/stanza/tags.h"
#include "vexal/stanza/vexal_utils.h"

namespace vexal {

const QString &Version::tag() {
    static const QString tag = makeTag(Namespaces::get(QStringLiteral("VERSION")), QStringLiteral("query"));
    return tag;
}

Version Version::fromXml(const XmlElement &element) {
    Version version;
    // For a repeated child the last one wins, and children with other names are ignored.
    for (const XmlElement *child : element.childElementRange()) {
        const QStringView local = child->localName();
        if (local == u"name")
            version.softwareName = child->innerText();
        else if (local == u"version")
            version.version = child->innerText();
        else if (local == u"os")
            version.os = child->innerText();
    }
    return version;
}

XmlElement Version::toXml() const {
    XmlElement element(QStringLiteral("query"));
    element.appendAttribute(QStringLiteral("xmlns"), Namespaces::get(QStringLiteral("VERSION")));
    // The pairs hold pointers to the members, so the optionals are not copied. Thus *text is the
    // optional and **text its string; unset and empty values are both left out.
    for (const auto &[childName, text] : {std::pair{QStringLiteral("name"), &softwareName},
                                          std::pair{QStringLiteral("version"), &version},
                                          std::pair{QStringLiteral("os"), &os}}) {
        if (*text && !(*text)->isEmpty())
            element.appendChild(XmlElement(childName)).appendText(**text);
    }
    return element;
}

} // namespace vexal
