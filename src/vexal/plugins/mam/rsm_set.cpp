/*
 * Converts a result set, the paging part of a query or its answer, to and from its fields. The
 * same type serves both directions: max, after, before and index ask for a page, while first and
 * last describe the one returned. Reading sorts children by local name, and writing emits them in
 * a fixed order whatever order they were read in.
 */
#include "vexal/plugins/mam/rsm_set.h"

#include "vexal/stanza/decimal.h"
#include "vexal/stanza/namespaces.h"
#include "vexal/stanza/tags.h"
#include "vexal/stanza/vexal_utils.h"

namespace vexal {

namespace {

// Returns the new child as it sits inside `parent`, so that toXml can still add an attribute to
// it.
XmlElement &appendTextChild(XmlElement &parent, const QString &name, const QString &text) {
    XmlElement &child = parent.appendChild(XmlElement(name));
    child.appendText(text);
    return child;
}

} // namespace

const QString &RSMSet::tag() {
    static const QString tag = makeTag(Namespaces::get(QStringLiteral("RSM")), QStringLiteral("set"));
    return tag;
}

RSMSet RSMSet::fromXml(const XmlElement &element) {
    RSMSet set;
    // A repeated child overwrites the earlier value and unknown names are skipped. Without a "max"
    // child the field keeps its 0.
    for (const XmlElement *child : element.childElementRange()) {
        const QStringView local = child->localName();
        if (local == u"max") {
            set.max = parseDecimal(child->innerText());
        } else if (local == u"after") {
            set.after = child->innerText();
        } else if (local == u"before") {
            // An empty element gives a present but empty text, not an unset one, and toXml relies
            // on that difference.
            set.before = child->innerText();
        } else if (local == u"first") {
            set.first = child->innerText();
            if (const auto index = child->attribute(u"index"))
                set.firstIndex = parseDecimal(*index);
        } else if (local == u"last") {
            set.last = child->innerText();
        } else if (local == u"index") {
            set.index = parseDecimal(child->innerText());
        } else if (local == u"count") {
            parseDecimal(child->innerText()); // a malformed count still fails the reading
        }
    }
    return set;
}

XmlElement RSMSet::toXml() const {
    XmlElement element = VexalUtils::xmlElement(QStringLiteral("set"), {}, Namespaces::get(QStringLiteral("RSM")));
    // Written in every case, so a set left at its defaults goes out with a max of 0.
    appendTextChild(element, QStringLiteral("max"), QString::number(max));
    if (after && !after->isEmpty())
        appendTextChild(element, QStringLiteral("after"), *after);
    // Unlike "after", this is tested for presence alone. With max 20 and an empty before, both
    // children are written and the request means the last 20; dropping the empty one would ask for
    // the first 20.
    if (before)
        appendTextChild(element, QStringLiteral("before"), *before);
    // The index is optional in a page answer; a first without one is still kept.
    if (first && !first->isEmpty()) {
        XmlElement &child = appendTextChild(element, QStringLiteral("first"), *first);
        // Tests whether the optional is set, not its value, so the index 0 of a first page is
        // written too.
        if (firstIndex)
            child.appendAttribute(QStringLiteral("index"), QString::number(*firstIndex));
    }
    if (last && !last->isEmpty())
        appendTextChild(element, QStringLiteral("last"), *last);
    if (index)
        appendTextChild(element, QStringLiteral("index"), QString::number(*index));
    return element;
}

} // namespace vexal
