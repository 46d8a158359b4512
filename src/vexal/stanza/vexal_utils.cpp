/*
 * Gathers stateless helpers for building and matching XML elements, making identifiers and
 * converting text. Several codecs use a QString as a byte string, one character for each byte:
 * atob and utf16to8 produce such strings and btoa takes one. Results of this kind are not ordinary
 * text, and utf8Encode would encode their characters above 127 once more.
 */
#include "vexal/stanza/vexal_utils.h"

#include "vexal/stanza/namespaces.h"
#include "vexal/xml/name_is.h"

#include <QRandomGenerator>
#include <QStringDecoder>

#include <array>
#include <stdexcept>

namespace vexal {

QString VexalUtils::getNamespace(const QString &key) { return Namespaces::get(key); }

XmlElement VexalUtils::xmlElement(const QString &name, const XmlAttributeList &attributes,
                                  const std::optional<QString> &xmlNamespace, const std::optional<QString> &text) {
    XmlElement element(name);
    if (xmlNamespace)
        element.setAttribute(QStringLiteral("xmlns"), *xmlNamespace);
    // The test of `value` asks whether one is set, not whether it is empty, so an attribute with
    // an empty string is still written.
    for (const auto &[key, value] : attributes) {
        if (!key.isEmpty() && value)
            element.setAttribute(key, *value);
    }
    if (text)
        element.appendText(*text);
    return element;
}

QString VexalUtils::generateNamespacedElement(const XmlElement &element) {
    // A missing xmlns reads "null", so such a child never matches a tag.
    return u'{' + element.attribute(u"xmlns").value_or(QStringLiteral("null")) + u'}' + element.localName().toString();
}

// Must give the same answer as comparing with generateNamespacedElement, so a change to how that
// forms a tag has to be made here as well.
bool VexalUtils::hasTag(const XmlElement &element, const QString &tag) {
    // A local name holds no "}", so the last one ends the namespace.
    const qsizetype close = tag.lastIndexOf(u'}');
    if (!tag.startsWith(u'{') || close < 0 || !sameName(element.localName(), QStringView(tag).sliced(close + 1)))
        return false;
    const QStringView xmlNamespace = QStringView(tag).sliced(1, close - 1);
    for (const auto &attribute : element.attributes()) {
        if (nameIs(attribute.name, u"xmlns"))
            return sameName(attribute.value, xmlNamespace);
    }
    // Without an xmlns attribute the formed tag would begin with "{null}", so only a tag with that
    // namespace matches.
    return xmlNamespace == u"null";
}

QString VexalUtils::generateUniqueID(const std::optional<QString> &suffix) {
    static constexpr char16_t kTemplate[] = u"xxxxx-2113-yxxx-xxxxxxxx";
    static constexpr char kHex[] = "0123456789abcdef";
    // One draw for the whole identifier: the system generator may ask the
    // kernel on every call. Each byte gives one digit of 0-15 (its low four bits).
    std::array<quint32, (std::size(kTemplate) + 3) / 4> words;
    QRandomGenerator::system()->fillRange(words.data(), qsizetype(words.size()));
    const auto *bytes = reinterpret_cast<const unsigned char *>(words.data());
    // The template has 24 characters, 25 with its terminator, so `words` holds 7 words or 28
    // bytes. The 16 x and the one y use 17 of them, so `next` stays in range.
    std::size_t next = 0;
    QString id;
    id.reserve(std::size(kTemplate) + (suffix ? suffix->size() + 1 : 0));
    // For y, the low two bits joined with 8 give 8 to 11, hence 8, 9, a or b. Hyphens and the
    // fixed digits are copied and use no random byte.
    for (const char16_t ch : std::u16string_view(kTemplate)) {
        if (ch == u'x')
            id += QLatin1Char(kHex[bytes[next++] & 0xF]);
        else if (ch == u'y')
            id += QLatin1Char(kHex[(bytes[next++] & 0x3) | 0x8]);
        else
            id += QChar(ch);
    }
    if (suffix)
        id += u':' + *suffix;
    return id;
}

QByteArray VexalUtils::utf8Encode(const QString &text) { return text.toUtf8(); }

QString VexalUtils::unicode(const QByteArray &bytes) {
    // Stateless makes a sequence cut off at the end count as an error instead of being held back
    // for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion runs when the result is assigned to a QString, so hasError must be asked
    // after this line.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw std::invalid_argument("malformed UTF-8");
    return text;
}

QByteArray VexalUtils::stringToArrayBuffer(const QString &text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar ch : text)
        bytes += char(ch.unicode() & 0xFF);
    return bytes;
}

// Characters above 255 lose their high bits before encoding; those from 0 to 255 come back
// unchanged through atob.
QString VexalUtils::btoa(const QString &text) { return QString::fromLatin1(stringToArrayBuffer(text).toBase64()); }

QString VexalUtils::atob(const QString &text) { return QString::fromLatin1(QByteArray::fromBase64(text.toLatin1())); }

QString VexalUtils::arrayBufferToBase64(const QByteArray &bytes) { return QString::fromLatin1(bytes.toBase64()); }

QString VexalUtils::xorUint8Lists(const QString &a, const QString &b) {
    if (b.size() < a.size())
        throw std::invalid_argument("xorUint8Lists: second operand is shorter than the first");
    QString out(a.size(), Qt::Uninitialized);
    // Runs over the length of `a` and fills each place of `out`, which starts uninitialised;
    // surplus characters of `b` are ignored.
    for (qsizetype i = 0; i < a.size(); ++i)
        out[i] = QChar(char16_t(a[i].unicode() ^ b[i].unicode()));
    return out;
}

QString VexalUtils::utf16to8(const QString &text) {
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        // The unit's size decides between one, two and three bytes: 0xE9 gives C3 A9, and 0x20AC
        // gives E2 82 AC.
        const char16_t unit = ch.unicode();
        if (unit < 0x80) {
            out += QChar(unit);
        } else if (unit < 0x800) {
            out += QChar(char16_t(0xC0 | (unit >> 6)));
            out += QChar(char16_t(0x80 | (unit & 0x3F)));
        } else {
            out += QChar(char16_t(0xE0 | (unit >> 12)));
            out += QChar(char16_t(0x80 | ((unit >> 6) & 0x3F)));
            out += QChar(char16_t(0x80 | (unit & 0x3F)));
        }
    }
    return out;
}

} // namespace vexal
