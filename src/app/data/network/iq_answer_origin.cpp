/*
 * Decides whether an IQ answer's sender fits the request's addressee, with wider rules for the own
 * account than for others.
 */
#include "data/network/iq_answer_origin.h"

#include "data/network/xmpp_jid.h"

namespace ostrel {

namespace {

QString resourceOf(const QString &jid) {
    const qsizetype slash = jid.indexOf(u'/');
    return slash < 0 ? QString() : jid.mid(slash + 1);
}

} // namespace

bool isAnswerFromAddressee(const std::optional<QString> &requestTo, const std::optional<QString> &answerFrom,
                           const QString &ownBareJid) {
    const QString own = ownBareJid.toLower();
    const QString to = requestTo.value_or(QString());
    const QString from = answerFrom.value_or(QString());
    // An own address with a resource does not count as the account: it names one device and needs
    // the exact match below.
    const bool toOwnAccount = to.isEmpty() || (resourceOf(to).isEmpty() && bare(to).toLower() == own);
    if (toOwnAccount) {
        if (from.isEmpty())
            return true;
        if (bare(from).toLower() == own)
            return true;
        return from.toLower() == domainOfJid(own);
    }
    // Resources are compared with case, so "Phone" does not match "phone".
    return bare(from).toLower() == bare(to).toLower() && resourceOf(from) == resourceOf(to);
}

} // namespace ostrel
