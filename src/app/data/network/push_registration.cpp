/*
 * Builds the push registration IQ as text in one pass; the id is escaped as an attribute value and
 * the token as element text, since each stands in a different place.
 */
#include "data/network/push_registration.h"

#include "vexal/xml/xml_element.h"

namespace ostrel {

QString registerIq(const QString &id, bool sandbox, const QString &token) {
    QString xml = QStringLiteral("<iq type=\"set\" id=\"");
    vexal::appendEscapedAttribute(xml, id);
    xml += QStringLiteral("\"><register xmlns=\"urn:ostrel:push:0\"><token>");
    vexal::appendEscapedText(xml, token);
    xml += QStringLiteral("</token><platform>macos</platform><sandbox>");
    xml += sandbox ? QStringLiteral("true") : QStringLiteral("false");
    xml += QStringLiteral("</sandbox></register></iq>");
    return xml;
}

} // namespace ostrel
