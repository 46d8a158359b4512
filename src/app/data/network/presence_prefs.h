#pragma once

#include "data/local/secure_store.h"
#include "domain/stored_presence.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace ostrel {

// Keeps the own presence across restarts as one JSON entry of the secure
// store, shared by every account of the installation. Neither operation ever
// fails: a presence that cannot be read or written only costs the user a
// re-pick, so failures are logged and swallowed. The time limit of each
// access is the secure store's (the keychain store allows 5 s).
class PresenceStore {
public:
    using LineSink = std::function<void(const QString &line)>;

    static inline const QString storageKey = QStringLiteral("ostrel_own_presence_v2");

    // `store` must outlive this object. Log lines go to standard output
    // unless a sink is given.
    explicit PresenceStore(SecureStore &store, LineSink log = {});

    // The stored presence; the empty presence when there is none, it cannot
    // be read, or it is not in the expected form.
    QCoro::Task<StoredPresence> load();
    QCoro::Task<> save(StoredPresence presence);

    // The JSON text stored for a presence: only the members that are set.
    static QString encode(const StoredPresence &presence);
    // None when the text is not a JSON object or a member has the wrong type.
    static std::optional<StoredPresence> decode(const QString &text);

private:
    SecureStore &store_;
    LineSink log_;
};

} // namespace ostrel
