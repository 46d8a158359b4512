/*
 * Patches only the first tag of the serialised text, up to its first '>', and appends everything
 * after it unchanged.
 */
#include "vexal/transport/ws_stanza_namespace.h"

#include <QRegularExpression>

namespace vexal {

QString ensureWsStanzaNamespace(const QString &text) {
    if (text.startsWith(u"<open") || text.startsWith(u"<close"))
        return text;
    const qsizetype tagEnd = text.indexOf(u'>');
    if (tagEnd <= 0)
        return text;
    QString tag = text.left(tagEnd + 1);
    const QStringView rest = QStringView(text).mid(tagEnd + 1);

    if (tag.contains(u"xmlns=''") || tag.contains(u"xmlns=\"\"")) {
        tag.replace(QStringLiteral("xmlns=''"), QStringLiteral("xmlns='jabber:client'"));
        tag.replace(QStringLiteral("xmlns=\"\""), QStringLiteral("xmlns='jabber:client'"));
        return tag.append(rest);
    }
    // A prefixed declaration such as xmlns:stream= does not match, so the default namespace is
    // still added beside it.
    static const QRegularExpression declared(QStringLiteral("xmlns\\s*="));
    if (declared.match(tag).hasMatch())
        return text;

    static const QString attribute = QStringLiteral(" xmlns='jabber:client'");
    // Without a space the attribute goes before the closing bracket; a four-character tag ending
    // in "/>" gives 3, stepped back to 2 so the slash stays behind it.
    qsizetype at = tag.indexOf(u' ');
    if (at < 0) {
        at = tag.size() - 1;
        if (at > 0 && tag.at(at - 1) == u'/')
            --at;
    }
    tag.insert(at, attribute);
    return tag.append(rest);
}

} // namespace vexal
