#pragma once

#include "vexal/xml/xml_element.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace vexal {

// Attribute entries for building elements; entries without a value are skipped.
using XmlAttributeList = std::vector<std::pair<QString, std::optional<QString>>>;

// XML building, identifiers and the text codecs the protocol code needs.
class VexalUtils {
public:
    // The registered namespace for a key ("CLIENT", "DISCO_INFO", ...), case-insensitive.
    // Throws std::out_of_range for a key that is not registered (a programming error).
    static QString getNamespace(const QString &key);

    // A detached element; `xmlNamespace` is declared as its default namespace;
    // attributes with an empty key or no value are skipped; then `text`.
    static XmlElement xmlElement(const QString &name, const XmlAttributeList &attributes = {},
                                 const std::optional<QString> &xmlNamespace = std::nullopt,
                                 const std::optional<QString> &text = std::nullopt);

    // "{" + the element's xmlns attribute + "}" + its local name.
    static QString generateNamespacedElement(const XmlElement &element);
    // Whether generateNamespacedElement(element) equals `tag`, without forming it.
    static bool hasTag(const XmlElement &element, const QString &tag);

    // "xxxxx-2113-yxxx-xxxxxxxx" with random hex digits (y is 8, 9, a or b),
    // from the system's cryptographically secure generator; then ":" + suffix.
    static QString generateUniqueID(const std::optional<QString> &suffix = std::nullopt);

    static QByteArray utf8Encode(const QString &text);
    // Throws std::invalid_argument on malformed UTF-8.
    static QString unicode(const QByteArray &bytes);
    // One byte per UTF-16 unit, keeping its low 8 bits.
    static QByteArray stringToArrayBuffer(const QString &text);
    static QString btoa(const QString &text);
    // One character (0-255) per decoded byte.
    static QString atob(const QString &text);
    static QString arrayBufferToBase64(const QByteArray &bytes);
    // Unit-wise XOR; `b` must be at least as long as `a` (std::invalid_argument otherwise).
    static QString xorUint8Lists(const QString &a, const QString &b);
    // UTF-8 of each UTF-16 unit on its own, one character per byte.
    static QString utf16to8(const QString &text);
};

} // namespace vexal
