#pragma once

#include <QHash>
#include <QString>

#include <cstddef>
#include <functional>

namespace vexal {

// An XMPP address: localpart@domainpart/resourcepart, parsed, prepared with
// nodeprep and resourceprep, and with a validated domain. Immutable.
// Construction throws JabberIDException with the reason.
class JabberID {
public:
    explicit JabberID(const QString &text);

    // Splits an address into its parts and forms bare and full, without
    // preparing or validating them: for addresses the server has checked.
    // Throws JabberIDException("JID could not be parsed") when it cannot be split.
    static JabberID unvalidated(const QString &text);

    // The parts are cut from the full address when asked for.
    QString node() const;
    QString domain() const;
    QString resource() const;
    QString bare() const;
    const QString &full() const noexcept { return full_; }

    QString toString() const { return full_; }

    bool operator==(const JabberID &other) const = default;

private:
    JabberID() = default;

    QString full_;
    qsizetype at_ = -1;    // the "@" after the localpart; -1 without one
    qsizetype slash_ = -1; // the "/" before the resourcepart; -1 without one
};

// The full address decides the parts, so it alone is hashed.
inline std::size_t qHash(const JabberID &jid, std::size_t seed = 0) noexcept { return qHash(jid.full(), seed); }

} // namespace vexal

template <> struct std::hash<vexal::JabberID> {
    std::size_t operator()(const vexal::JabberID &jid) const noexcept { return vexal::qHash(jid); }
};
