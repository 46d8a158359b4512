/*
 * Maps a tune element to optional fields and back. Reading walks the children once and picks them
 * by local name; writing builds a new element from the fields, so children that were not
 * recognized on reading are not carried over.
 */
#include "vexal/plugins/tune/tune.h"

#include "vexal/stanza/decimal.h"
#include "vexal/stanza/vexal_utils.h"
#include "vexal/stanza/xml_helpers.h"

namespace vexal {
namespace {

// Tests whether a number is set, not its value: a rating of 0 is written as "0", while an unset
// rating adds no child.
void appendNumberChild(XmlElement &parent, const QString &name, const std::optional<int> &number) {
    if (number)
        parent.appendChild(VexalUtils::xmlElement(name, {}, std::nullopt, QString::number(*number)));
}

} // namespace

const QString &Tune::xmlNamespace() {
    static const QString xmlns = QStringLiteral("http://jabber.org/protocol/tune");
    return xmlns;
}

Tune Tune::fromXml(const XmlElement &element) {
    Tune tune;
    // Children may come in any order. When a name repeats, the later child overwrites the earlier
    // one, and unknown names are skipped.
    for (const XmlElement *child : element.childElementRange()) {
        const QStringView local = child->localName();
        if (local == u"artist")
            tune.artist = child->innerText();
        else if (local == u"source")
            tune.source = child->innerText();
        else if (local == u"title")
            tune.title = child->innerText();
        else if (local == u"track")
            tune.track = child->innerText();
        else if (local == u"uri")
            tune.uri = child->innerText();
        else if (local == u"length")
            tune.length = parseDecimal(child->innerText());
        else if (local == u"rating")
            tune.rating = parseDecimal(child->innerText());
    }
    return tune;
}

XmlElement Tune::toXml() const {
    XmlElement element = VexalUtils::xmlElement(QStringLiteral("tune"), {{QStringLiteral("xmlns"), xmlNamespace()}});
    // Children are written in alphabetical order, whatever order they were read in.
    appendTextChild(element, QStringLiteral("artist"), artist);
    appendNumberChild(element, QStringLiteral("length"), length);
    appendNumberChild(element, QStringLiteral("rating"), rating);
    appendTextChild(element, QStringLiteral("source"), source);
    appendTextChild(element, QStringLiteral("title"), title);
    appendTextChild(element, QStringLiteral("track"), track);
    appendTextChild(element, QStringLiteral("uri"), uri);
    return element;
}

} // namespace vexal
