/*
 * Reduces addresses to their bare form and completes typed names with the account's domain.
 */
#include "data/network/xmpp_jid.h"

#include "vexal/jid/jabber_id.h"

namespace ostrel {

QString bare(const QString &text) {
    if (text.isEmpty())
        return text;
    try {
        return vexal::JabberID(text).bare();
    } catch (...) {
        const qsizetype slash = text.indexOf(u'/');
        return slash < 0 ? text : text.left(slash);
    }
}

QString domainOfJid(const QString &bareJid) {
    const qsizetype at = bareJid.lastIndexOf(u'@');
    return at < 0 ? bareJid : bareJid.mid(at + 1);
}

QString normalizeJid(const QString &input, const QString &ownBareJid) {
    const QString trimmed = input.trimmed();
    if (trimmed.isEmpty())
        return trimmed;
    QString result = bare(trimmed);
    if (!result.contains(u'@'))
        result += u'@' + domainOfJid(ownBareJid);
    return result;
}

} // namespace ostrel
