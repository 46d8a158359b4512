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

    const QString &node() const noexcept { return node_; }
    const QString &domain() const noexcept { return domain_; }
    const QString &resource() const noexcept { return resource_; }
    const QString &bare() const noexcept { return bare_; }
    const QString &full() const noexcept { return full_; }

    QString toString() const { return full_; }

    bool operator==(const JabberID &other) const = default;

private:
    JabberID() = default;
    void formBareAndFull();

    QString node_;
    QString domain_;
    QString resource_;
    QString bare_;
    QString full_;
};

inline std::size_t qHash(const JabberID &jid, std::size_t seed = 0) noexcept {
    return qHash(jid.node(), seed) ^ qHash(jid.domain(), seed) ^ qHash(jid.resource(), seed) ^
           qHash(jid.bare(), seed) ^ qHash(jid.full(), seed);
}

} // namespace vexal

template <> struct std::hash<vexal::JabberID> {
    std::size_t operator()(const vexal::JabberID &jid) const noexcept { return vexal::qHash(jid); }
};
