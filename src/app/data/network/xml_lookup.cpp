/*
 * Reads single facts out of a parsed message element without changing it or judging who sent it.
 * The readers for one kind of message content either go through findChild, which looks at direct
 * children only, or loop over those children themselves. Lookups that return an element return a
 * pointer into the caller's tree, so that tree must outlive the result. Absence is reported as
 * nullptr or an empty optional.
 */
#include "data/network/xml_lookup.h"

#include "data/network/xmpp_namespaces.h"

#include <QStringList>

namespace ostrel {

using vexal::XmlElement;

QString namespaceOf(const XmlElement &element) {
    // An unprefixed xmlns does not apply to a prefixed element, even when the element declares it
    // itself, so the attribute counts only without a prefix. With no namespace at all the result
    // is an empty string.
    if (auto own = element.attribute(u"xmlns"); own && element.prefix().isEmpty())
        return *own;
    return element.namespaceUri().value_or(QString());
}

const XmlElement *findChild(const XmlElement &element, QStringView name, const std::optional<QString> &xmlNamespace) {
    for (const XmlElement *child : element.childElementRange()) {
        if (child->localName() != name)
            continue;
        // A child with the right name in another namespace is passed over and the search goes on.
        if (!xmlNamespace || namespaceOf(*child) == *xmlNamespace)
            return child;
    }
    return nullptr;
}

const XmlElement *findDescendant(const XmlElement &element, QStringView name) {
    if (element.localName() == name)
        return &element;
    for (const XmlElement *child : element.childElementRange()) {
        if (const XmlElement *found = findDescendant(*child, name))
            return found;
    }
    return nullptr;
}

std::optional<QString> attributeOf(const XmlElement *element, QStringView name) {
    if (!element)
        return std::nullopt;
    return element->attribute(name);
}

std::optional<QString> bodyOf(const XmlElement &message) {
    if (const XmlElement *body = findChild(message, u"body"))
        return body->innerText();
    return std::nullopt;
}

std::optional<MediaRef> mediaOf(const XmlElement &message) {
    for (const XmlElement *child : message.childElementRange()) {
        // This compares the raw attribute, not namespaceOf, so an element that merely inherits the
        // namespace from an ancestor is not taken as an attachment.
        if (child->attribute(u"xmlns") != ns::media)
            continue;
        if (child->localName() != u"image" && child->localName() != u"file")
            continue;
        // An element without a url is skipped, and a later sibling may still supply the
        // attachment.
        if (auto url = child->attribute(u"url"))
            return MediaRef{*url, child->attribute(u"mime")};
    }
    return std::nullopt;
}

std::optional<QString> chatStateOf(const XmlElement &message) {
    static const QStringList states = {QStringLiteral("composing"), QStringLiteral("paused"), QStringLiteral("active"),
                                       QStringLiteral("inactive"), QStringLiteral("gone")};
    for (const XmlElement *child : message.childElementRange()) {
        const QString name = child->localNameString();
        if (!states.contains(name))
            continue;
        // The name alone does not decide: an "active" element in an unrelated namespace is ignored
        // and the loop continues.
        const QString xmlNamespace = namespaceOf(*child);
        if (xmlNamespace == ns::chatStates || xmlNamespace == ns::chatStatesShort)
            return name;
    }
    return std::nullopt;
}

std::optional<QString> originIdOf(const XmlElement &message) {
    if (auto id = attributeOf(findChild(message, u"origin-id", ns::sid), u"id"))
        return id;
    // Also reached when the origin-id element is there but carries no id attribute.
    return message.attribute(u"id");
}

std::optional<QString> stanzaIdOf(const XmlElement &message) {
    if (auto id = attributeOf(findChild(message, u"stanza-id", ns::sid), u"id"))
        return id;
    return message.attribute(u"id");
}

std::optional<QString> replyIdOf(const XmlElement &message) {
    return attributeOf(findChild(message, u"reply", ns::reply), u"id");
}

std::optional<QString> replaceIdOf(const XmlElement &message) {
    return attributeOf(findChild(message, u"replace", ns::correct), u"id");
}

std::optional<QString> receiptRequestNamespaceOf(const XmlElement &message) {
    for (const QString &xmlNamespace : {ns::receipts, ns::standardReceipts}) {
        if (findChild(message, u"request", xmlNamespace))
            return xmlNamespace;
    }
    return std::nullopt;
}

const XmlElement *receiptOf(const XmlElement &message) {
    if (const XmlElement *own = findChild(message, u"received", ns::receipts))
        return own;
    return findChild(message, u"received", ns::standardReceipts);
}

std::optional<QString> retractedIdOf(const XmlElement &message) {
    for (const auto &id : {attributeOf(findChild(message, u"retract", ns::retract), u"id"),
                           attributeOf(findChild(message, u"origin-id", ns::sid), u"id")}) {
        // An empty id counts as missing: a retract with id "" beside an origin-id of "a1" yields
        // "a1".
        if (id && !id->isEmpty())
            return id;
    }
    return std::nullopt;
}

} // namespace ostrel
