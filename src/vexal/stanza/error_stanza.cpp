/*
 * Converts the error child of a stanza to and from XML. Reading takes code and type from
 * attributes, and text and reason from child elements; other children are ignored, and an empty
 * attribute leaves its field unset.
 */
#include "vexal/stanza/error_stanza.h"

#include "vexal/stanza/decimal.h"
#include "vexal/stanza/namespaces.h"
#include "vexal/vexal_internal_exception.h"

namespace vexal {

ErrorStanza ErrorStanza::fromXml(const XmlElement &element) {
    if (element.localName() != u"error")
        throw VexalInternalException::invalidNode(element.localName().toString(), QStringLiteral("error"));
    ErrorStanza error;
    if (const auto code = element.attribute(u"code"); code && !code->isEmpty())
        error.code = parseDecimal(*code);
    if (auto type = element.attribute(u"type"); type && !type->isEmpty())
        error.type = std::move(type);
    for (const XmlElement *child : element.childElementRange()) {
        // A repeated child overwrites the earlier one, so the last text or reason wins.
        if (child->localName() == u"text")
            error.text = child->innerText();
        else if (child->localName() == u"reason")
            error.reason = child->innerText();
    }
    return error;
}

XmlElement ErrorStanza::toXml() const {
    XmlElement element(QStringLiteral("error"));
    if (type)
        element.appendAttribute(QStringLiteral("type"), *type);
    // A code of 0 is left out just like a missing one, so it reads back as no code.
    if (code && *code != 0)
        element.appendAttribute(QStringLiteral("code"), QString::number(*code));
    element.appendAttribute(QStringLiteral("xmlns"), Namespaces::get(QStringLiteral("STANZAS")));
    if (reason && !reason->isEmpty())
        element.appendChild(XmlElement(QStringLiteral("reason"))).appendText(*reason);
    if (text && !text->isEmpty())
        element.appendChild(XmlElement(QStringLiteral("text"))).appendText(*text);
    return element;
}

} // namespace vexal
