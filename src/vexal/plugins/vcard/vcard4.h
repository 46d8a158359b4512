#pragma once

#include "vexal/stanza/iq_stanza.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace vexal {

// vCard in XML (RFC 6351), the subset the client reads and writes.
class VCard4 : public IQStanza {
public:
    // The "n" property: "surname", "given", "additional" → value, in that order.
    // (Called `name` in the protocol notes; Packet::name() takes that name here.)
    using NameParts = std::vector<std::pair<QString, QString>>;

    std::optional<QString> fullName;
    std::optional<QString> uid;
    NameParts structuredName;
    std::vector<QString> nicknames;
    std::optional<QString> photoUri;
    std::optional<QString> photoBinval;
    std::optional<QString> birthday;
    std::optional<QString> email;
    std::optional<QString> gender;

    static const QString &xmlNamespace(); // "urn:ietf:params:xml:ns:vcard-4.0"

    // Children by local name; a property without its value element keeps the
    // value read before it.
    static VCard4 fromXml(const XmlElement &element);

    XmlElement toXml() const override;
    QString name() const override { return QStringLiteral("vcard"); }

    // The value under `key` in structuredName, if any.
    std::optional<QString> namePart(QStringView key) const;
    // Replaces the value under `key`, else appends it.
    void setNamePart(const QString &key, const QString &value);
};

} // namespace vexal
