/*
 * Converts a user mood to and from an element in which the mood is a child's name and the free
 * text is a "text" child. Because the value turns into markup on writing, toXml checks it with the
 * name helpers first; reading needs no such check, as the name comes from a parsed element.
 */
#include "vexal/plugins/mood/mood.h"

#include "vexal/stanza/vexal_utils.h"

#include <stdexcept>

namespace vexal {
namespace {

bool isNameStart(QChar ch) { return ch == u'_' || ch.isLetter(); }

// Looks at single UTF-16 units, so a letter outside the basic plane, stored as a surrogate pair,
// is refused.
bool isNameChar(QChar ch) {
    return isNameStart(ch) || ch.isDigit() || ch == u'-' || ch == u'.' || ch.isMark();
}

// A name without a prefix; anything else would break the element open.
bool isXmlName(const QString &text) {
    // The first character has the stricter rule: "a1" passes, "1a" does not. The empty test must
    // come first because front() needs a character.
    if (text.isEmpty() || !isNameStart(text.front()))
        return false;
    for (const QChar ch : text) {
        if (!isNameChar(ch))
            return false;
    }
    return true;
}

} // namespace

const QString &Mood::xmlNamespace() {
    static const QString xmlns = QStringLiteral("http://jabber.org/protocol/mood");
    return xmlns;
}

Mood Mood::fromXml(const XmlElement &element) {
    Mood mood;
    for (const XmlElement *child : element.childElementRange()) {
        // The mood's name is not compared with a list, so an unknown mood is kept; of several, the
        // last wins.
        if (child->localName() == u"text")
            mood.text = child->innerText();
        else
            mood.value = child->localName().toString();
    }
    return mood;
}

XmlElement Mood::toXml() const {
    XmlElement element = VexalUtils::xmlElement(QStringLiteral("mood"), {{QStringLiteral("xmlns"), xmlNamespace()}});
    // An empty value counts as no mood and is skipped without an error, while "very happy" throws
    // because of its space.
    if (value && !value->isEmpty()) {
        if (!isXmlName(*value))
            throw std::invalid_argument("mood value is not an XML name: " + value->toStdString());
        element.appendChild(XmlElement(*value));
    }
    if (text && !text->isEmpty())
        element.appendChild(VexalUtils::xmlElement(QStringLiteral("text"), {}, std::nullopt, *text));
    return element;
}

} // namespace vexal
