/*
 * Turns a packet's XML tree into the bare text of its element.
 */
#include "vexal/stanza/packet.h"

namespace vexal {

QString Packet::toXmlString() const {
    QString text = toXml().toString();
    static const QString declaration = QStringLiteral("<?xml version=\"1.0\"?>");
    if (const qsizetype at = text.indexOf(declaration); at >= 0)
        text.remove(at, declaration.size());
    // White space is skipped after the removal because a declaration may leave some behind it.
    qsizetype start = 0;
    while (start < text.size() && text[start].isSpace())
        ++start;
    return start == 0 ? text : text.sliced(start);
}

} // namespace vexal
