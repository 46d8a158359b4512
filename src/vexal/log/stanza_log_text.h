#pragma once

#include "vexal/xml/xml_element.h"

#include <QString>
#include <QStringView>

namespace vexal {

// The PEP node where XEP-0373 keeps the account's secret key, encrypted. One
// of its passphrases may be the account password, so a log holding the item
// would allow an offline guess at the password and then the key.
inline constexpr QStringView kSecretKeysNode = u"urn:xmpp:openpgp:secret-keys:0";
// Written in place of the content of each item of that node.
inline constexpr QStringView kSecretKeyElided = u"(secret key not logged)";

// A received element's XML as the stanza log writes it: unchanged, except
// that the items of the secret-key node have their content elided. Only IQs
// (publish, fetch) and messages (event notifications) can carry the node, and
// only two levels down, so other elements cost nothing to check.
QString stanzaLogText(const XmlElement &element);

// The same for outgoing text. A client sends the node only in IQs, so only
// those are searched, and only those that name it are read as XML.
QString stanzaLogText(const QString &text);

} // namespace vexal
