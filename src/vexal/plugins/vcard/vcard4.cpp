/*
 * Maps a vCard element to the fields of VCard4 and back. Each property wraps its value in an inner
 * element, so reading goes two levels down, or three for gender, and writing rebuilds the same
 * nesting. Nicknames accumulate and name parts are merged by key, while the remaining fields hold
 * a single value. Properties that are not recognized are dropped and do not reappear in toXml.
 */
#include "vexal/plugins/vcard/vcard4.h"

#include "vexal/stanza/vexal_utils.h"

namespace vexal {
namespace {

// The inner text of the first child `name` of `parent`, when there is one.
std::optional<QString> childText(const XmlElement &parent, QStringView name) {
    const XmlElement *child = parent.firstChild(name);
    return child ? std::optional<QString>(child->innerText()) : std::nullopt;
}

// An absent value leaves the field alone instead of clearing it, which is what keeps an earlier
// value when a later property lacks its value element. A present value, even an empty one,
// replaces the old one.
void assignIfPresent(std::optional<QString> &field, std::optional<QString> value) {
    if (value)
        field = std::move(value);
}

XmlElement textElement(const QString &name, const QString &text) {
    return VexalUtils::xmlElement(name, {}, std::nullopt, text);
}

// A property element holding one value element, when the value is non-empty.
void appendProperty(XmlElement &vcard, const QString &property, const QString &valueName,
                    const std::optional<QString> &value) {
    // The inner call acts on the property element just added, so the value ends up inside the
    // property and not beside it.
    if (value && !value->isEmpty())
        vcard.appendChild(XmlElement(property)).appendChild(textElement(valueName, *value));
}

} // namespace

const QString &VCard4::xmlNamespace() {
    static const QString xmlns = QStringLiteral("urn:ietf:params:xml:ns:vcard-4.0");
    return xmlns;
}

VCard4 VCard4::fromXml(const XmlElement &element) {
    static const QString nameKeys[] = {QStringLiteral("surname"), QStringLiteral("given"),
                                       QStringLiteral("additional")};
    VCard4 vcard;
    for (const XmlElement *child : element.childElementRange()) {
        const QStringView local = child->localName();
        if (local == u"fn") {
            assignIfPresent(vcard.fullName, childText(*child, u"text"));
        } else if (local == u"uid") {
            assignIfPresent(vcard.uid, childText(*child, u"text"));
        } else if (local == u"nickname") {
            // Repeated nicknames are all kept, in document order and with duplicates.
            if (auto nickname = childText(*child, u"text"))
                vcard.nicknames.push_back(std::move(*nickname));
        } else if (local == u"email") {
            assignIfPresent(vcard.email, childText(*child, u"text"));
        } else if (local == u"n") {
            // Parts are looked up in the order of nameKeys, so a first "n" is stored as surname,
            // given, additional even if the XML lists them otherwise. A second "n" overwrites just
            // the parts it contains.
            for (const QString &key : nameKeys) {
                if (auto part = childText(*child, key))
                    vcard.setNamePart(key, *part);
            }
        } else if (local == u"photo") {
            // The two photo forms are read independently, so a link and inline data can come from
            // one photo element or from two.
            assignIfPresent(vcard.photoUri, childText(*child, u"uri"));
            assignIfPresent(vcard.photoBinval, childText(*child, u"BINVAL"));
        } else if (local == u"bday") {
            assignIfPresent(vcard.birthday, childText(*child, u"date"));
        } else if (local == u"gender") {
            // The text sits one level deeper here, as gender/sex/text, hence the extra lookup.
            if (const XmlElement *sex = child->firstChild(u"sex"))
                assignIfPresent(vcard.gender, childText(*sex, u"text"));
        }
    }
    return vcard;
}

XmlElement VCard4::toXml() const {
    XmlElement vcard = VexalUtils::xmlElement(QStringLiteral("vcard"), {{QStringLiteral("xmlns"), xmlNamespace()}});
    appendProperty(vcard, QStringLiteral("fn"), QStringLiteral("text"), fullName);
    appendProperty(vcard, QStringLiteral("uid"), QStringLiteral("text"), uid);
    if (!structuredName.empty()) {
        XmlElement &n = vcard.appendChild(XmlElement(QStringLiteral("n")));
        // Unlike the other properties, name parts are written even when their text is empty.
        for (const auto &[key, value] : structuredName)
            n.appendChild(textElement(key, value));
    }
    for (const QString &nickname : nicknames)
        appendProperty(vcard, QStringLiteral("nickname"), QStringLiteral("text"), nickname);
    appendProperty(vcard, QStringLiteral("bday"), QStringLiteral("date"), birthday);
    // With both photo fields set, two photo elements are written. fromXml fills both fields again
    // from them, since the form missing in one element does not erase the other.
    appendProperty(vcard, QStringLiteral("photo"), QStringLiteral("uri"), photoUri);
    appendProperty(vcard, QStringLiteral("photo"), QStringLiteral("BINVAL"), photoBinval);
    appendProperty(vcard, QStringLiteral("email"), QStringLiteral("text"), email);
    if (gender && !gender->isEmpty())
        vcard.appendChild(XmlElement(QStringLiteral("gender")))
            .appendChild(XmlElement(QStringLiteral("sex")))
            .appendChild(textElement(QStringLiteral("text"), *gender));
    return vcard;
}

std::optional<QString> VCard4::namePart(QStringView key) const {
    for (const auto &[partKey, value] : structuredName) {
        if (partKey == key)
            return value;
    }
    return std::nullopt;
}

void VCard4::setNamePart(const QString &key, const QString &value) {
    // Updating in place keeps the position of a known key; a new key goes to the end. With surname
    // and given stored, setting surname again leaves the order unchanged.
    for (auto &[partKey, partValue] : structuredName) {
        if (partKey == key) {
            partValue = value;
            return;
        }
    }
    structuredName.emplace_back(key, value);
}

} // namespace vexal
