/*
 * Derives the bare address, short name, display label and store name from a JID by plain text cuts
 * and replacements.
 */
#include "data/local/chat_address.h"

namespace ostrel {

QString bareJid(const QString &jid) {
    const qsizetype slash = jid.indexOf(QLatin1Char('/'));
    return slash < 0 ? jid : jid.left(slash);
}

// The resource is cut first because it may contain "@" itself: "x.org/a@b" gives "x.org", not
// "x.org/a".
QString localpart(const QString &jid) {
    const QString bare = bareJid(jid);
    const qsizetype at = bare.indexOf(QLatin1Char('@'));
    return at < 0 ? bare : bare.left(at);
}

QString displayLabel(const std::optional<QString> &label, const QString &jid) {
    const QString trimmed = label ? label->trimmed() : QString();
    if (trimmed.isEmpty())
        return localpart(jid);
    if (trimmed.contains(QLatin1Char('@')))
        return localpart(trimmed);
    return trimmed;
}

QString dbNameForJid(const QString &jid) {
    QString name = jid;
    for (QChar &c : name) {
        const char16_t u = c.unicode();
        const bool kept = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
                          u == u'_' || u == u'.' || u == u'-';
        if (!kept)
            c = QLatin1Char('_');
    }
    return QStringLiteral("ostrel_v2_") + name.toLower();
}

} // namespace ostrel
