/*
 * Converts the element that closes an archive answer to and from its two flags and an optional
 * result set. Reading compares flag texts exactly and hands a matching child to RSMSet; writing
 * mirrors this.
 */
#include "vexal/plugins/mam/mam_fin.h"

#include "vexal/stanza/namespaces.h"
#include "vexal/stanza/tags.h"
#include "vexal/stanza/vexal_utils.h"

namespace vexal {

namespace {
QString boolText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }
} // namespace

const QString &MAMFin::tag() {
    static const QString tag = makeTag(Namespaces::get(QStringLiteral("MAM")), QStringLiteral("fin"));
    return tag;
}

MAMFin MAMFin::fromXml(const XmlElement &element) {
    MAMFin fin;
    // A missing attribute compares unequal to the text, so it reads as false, just as "1" does.
    fin.complete = element.attribute(u"complete") == u"true";
    // Kept apart from `complete`: absence stays unset here, so toXml can tell "not stated" from a
    // stated "false".
    if (const auto stable = element.attribute(u"stable"))
        fin.stable = *stable == u"true";
    for (const XmlElement *child : element.childElementRange()) {
        if (VexalUtils::hasTag(*child, RSMSet::tag()))
            fin.set = RSMSet::fromXml(*child);
    }
    return fin;
}

XmlElement MAMFin::toXml() const {
    XmlElement element = VexalUtils::xmlElement(
        QStringLiteral("fin"),
        {{QStringLiteral("complete"), boolText(complete)},
         {QStringLiteral("stable"), stable ? std::optional(boolText(*stable)) : std::nullopt}},
        Namespaces::get(QStringLiteral("MAM")));
    if (set)
        element.appendChild(set->toXml());
    return element;
}

} // namespace vexal
