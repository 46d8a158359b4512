/*
 * Keeps a flag for each shown chat and answers which notifications to withdraw. Both setters store
 * their input, then run the same pass over the record.
 */
#include "services/push/freedesktop/notification_withdrawals.h"

namespace ostrel {

bool NotificationWithdrawals::shown(const QString &jid) {
    if (appActive_ && conversations_.openChat == jid) {
        shown_.remove(jid);
        return true;
    }
    // With 2 unread already counted the flag starts true, so a drop to 0 withdraws; with 0 it
    // waits for a rise first.
    shown_.insert(jid, conversations_.unreadByJid.value(jid) > 0);
    return false;
}

void NotificationWithdrawals::forget(const QString &jid) {
    shown_.remove(jid);
}

QStringList NotificationWithdrawals::setAppActive(bool active) {
    appActive_ = active;
    return _withdrawRead();
}

QStringList NotificationWithdrawals::noteConversations(const UnreadConversations &conversations) {
    conversations_ = conversations;
    return _withdrawRead();
}

QStringList NotificationWithdrawals::_withdrawRead() {
    QStringList read;
    for (auto it = shown_.begin(); it != shown_.end();) {
        const QString &jid = it.key();
        const qint64 unread = conversations_.unreadByJid.value(jid);
        if (unread > 0)
            it.value() = true;
        const bool seen = appActive_ && conversations_.openChat == jid;
        if (seen || (it.value() && unread <= 0)) {
            // `jid` refers to the key inside the hash, so it is copied out before erase() destroys
            // it.
            read << jid;
            it = shown_.erase(it);
        } else {
            ++it;
        }
    }
    read.sort(); // a stable order for callers and tests
    return read;
}

} // namespace ostrel
