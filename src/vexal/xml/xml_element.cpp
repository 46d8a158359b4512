/*
 * Builds, copies, searches and serialises the element tree. Each element owns its child elements
 * on the heap and is linked back from them by a plain parent pointer, which namespace lookup
 * follows upwards. Whatever puts children under an element must therefore set that pointer:
 * appendChild does it for one child, adoptChildren after a copy or move. Serialisation and text
 * collection run the other way, recursing from an element down through its children in order.
 */
#include "vexal/xml/xml_element.h"

#include "vexal/xml/name_is.h"

#include <utility>

namespace vexal {

namespace {
const QString kXmlNamespace = QStringLiteral("http://www.w3.org/XML/1998/namespace");
}

XmlNode::XmlNode(std::unique_ptr<XmlElement> element) : element_(std::move(element)) {}
XmlNode::XmlNode(QString text) : text_(std::move(text)) {}
// Defined here because deleting the owned element needs the complete XmlElement, which the header
// has only declared when it defines XmlNode.
XmlNode::~XmlNode() = default;

// The local name starts where the sizes differ: "xml:lang" gives 8 - 4 = 4, "body" gives 4 - 4 =
// 0. This reads name_, so name_ must stay declared before localNameStart_.
XmlElement::XmlElement(QString qualifiedName)
    : name_(std::move(qualifiedName)), localNameStart_(name_.size() - localNameOf(name_).size()) {}

XmlElement::XmlElement(QString qualifiedName, qsizetype localNameStart)
    : name_(std::move(qualifiedName)), localNameStart_(localNameStart) {}

// Recurses through make_unique, so each copied element is built at its final address and adopts
// its own children there. parent_ is not copied and keeps its null default.
XmlElement::XmlElement(const XmlElement &other)
    : name_(other.name_), attributes_(other.attributes_), localNameStart_(other.localNameStart_) {
    children_.reserve(other.children_.size());
    for (const auto &child : other.children_) {
        if (child.isElement())
            children_.emplace_back(std::make_unique<XmlElement>(child.element()));
        else
            children_.emplace_back(child.text());
    }
    adoptChildren();
}

XmlElement &XmlElement::operator=(const XmlElement &other) {
    if (this != &other) {
        // Copying first leaves this element untouched if an allocation throws, and keeps the
        // source alive when it is a descendant of this element. parent_ is not assigned, so the
        // element keeps its place in its tree.
        XmlElement copy(other);
        *this = std::move(copy);
    }
    return *this;
}

// The source's name is moved out, so its local name start goes back to 0; a stale index would make
// localName() slice past the end of the emptied name.
XmlElement::XmlElement(XmlElement &&other) noexcept
    : name_(std::move(other.name_)), attributes_(std::move(other.attributes_)),
      children_(std::move(other.children_)), localNameStart_(std::exchange(other.localNameStart_, 0)) {
    // A moved element leaves its old place in any tree: it starts detached.
    adoptChildren();
}

XmlElement &XmlElement::operator=(XmlElement &&other) noexcept {
    if (this != &other) {
        name_ = std::move(other.name_);
        attributes_ = std::move(other.attributes_);
        children_ = std::move(other.children_);
        localNameStart_ = std::exchange(other.localNameStart_, 0);
        adoptChildren();
    }
    return *this;
}

XmlElement::~XmlElement() = default;

// Direct children are enough: a move of this element leaves them at their heap addresses, so the
// links of deeper levels still hold.
void XmlElement::adoptChildren() {
    for (auto &child : children_) {
        if (child.isElement())
            child.element().parent_ = this;
    }
}

// Splits at the first colon. The result is a view into the caller's text and must not outlive it.
QStringView localNameOf(QStringView qualifiedName) {
    // Names are short: a plain scan beats the general search.
    for (qsizetype i = 0; i < qualifiedName.size(); ++i) {
        if (qualifiedName[i] == u':')
            return qualifiedName.sliced(i + 1);
    }
    return qualifiedName;
}

QString localNameStringOf(const QString &qualifiedName) {
    const qsizetype localSize = localNameOf(qualifiedName).size();
    return localSize == qualifiedName.size() ? qualifiedName : qualifiedName.last(localSize);
}

// Gives nullopt for a missing attribute, so a present one with an empty value can be told apart.
std::optional<QString> XmlElement::attribute(QStringView qualifiedName) const {
    for (const auto &attribute : attributes_) {
        if (sameName(attribute.name, qualifiedName))
            return attribute.value;
    }
    return std::nullopt;
}

bool XmlElement::hasAttribute(QStringView qualifiedName) const {
    for (const auto &attribute : attributes_) {
        if (sameName(attribute.name, qualifiedName))
            return true;
    }
    return false;
}

void XmlElement::setAttribute(const QString &qualifiedName, const QString &value) {
    for (auto &attribute : attributes_) {
        if (attribute.name == qualifiedName) {
            attribute.value = value;
            return;
        }
    }
    attributes_.push_back({qualifiedName, value});
}

// A repeated name is kept twice: lookups find the first entry, while writeTo writes both.
void XmlElement::appendAttribute(QString qualifiedName, QString value) {
    attributes_.push_back({std::move(qualifiedName), std::move(value)});
}

XmlElement &XmlElement::appendChild(XmlElement child) {
    return appendChild(std::make_unique<XmlElement>(std::move(child)));
}

// The child must not be null. The returned reference stays valid when children_ grows, because
// reallocation moves the owning pointers and not the elements.
XmlElement &XmlElement::appendChild(std::unique_ptr<XmlElement> child) {
    child->parent_ = this;
    reserveChild();
    children_.emplace_back(std::move(child));
    return children_.back().element();
}

void XmlElement::appendText(QStringView text) {
    if (text.isEmpty())
        return;
    // Text that follows text extends the same node, so "ab" then "cd" gives one child "abcd".
    // Equality compares node by node and would otherwise depend on how the text was split.
    if (!children_.empty() && !children_.back().isElement()) {
        children_.back().text() += text;
    } else {
        reserveChild();
        children_.emplace_back(text.toString());
    }
}

void XmlElement::appendText(QString &&text) {
    if (text.isEmpty())
        return;
    if (!children_.empty() && !children_.back().isElement()) {
        children_.back().text() += text;
    } else {
        reserveChild();
        children_.emplace_back(std::move(text));
    }
}

void XmlElement::reserveChild() {
    // Most elements of a stanza have a few children: room for four at once
    // spares the reallocations of growing one by one.
    if (children_.capacity() == 0)
        children_.reserve(4);
}

// An index out of range throws from at().
XmlElement XmlElement::takeChild(std::size_t index) {
    // Detached: a moved element has no parent.
    return std::move(children_.at(index).element());
}

std::vector<const XmlElement *> XmlElement::childElements() const {
    std::vector<const XmlElement *> out;
    out.reserve(children_.size());
    for (const auto &child : children_) {
        if (child.isElement())
            out.push_back(&child.element());
    }
    return out;
}

// Compares local names only, so a child matches whatever its prefix or namespace.
const XmlElement *XmlElement::firstChild(QStringView localName) const {
    for (const auto &child : children_) {
        if (child.isElement() && child.element().localName() == localName)
            return &child.element();
    }
    return nullptr;
}

QString XmlElement::innerText() const {
    QString out;
    for (const auto &child : children_) {
        if (child.isElement())
            out += child.element().innerText();
        else
            out += child.text();
    }
    return out;
}

std::optional<QString> XmlElement::lookupNamespace(QStringView prefix) const {
    if (prefix == u"xml")
        return kXmlNamespace;
    const QString declaration = prefix.isEmpty() ? QStringLiteral("xmlns") : QStringLiteral("xmlns:") + prefix.toString();
    // The nearest declaration wins, as the walk starts at this element and goes up. A declaration
    // with an empty value also ends it and is returned as an empty string, not as nullopt.
    for (const XmlElement *element = this; element; element = element->parent_) {
        if (auto value = element->attribute(declaration))
            return value;
    }
    return std::nullopt;
}

std::optional<QString> XmlElement::namespaceUri() const { return lookupNamespace(prefix()); }

QString XmlElement::toString() const {
    QString out;
    writeTo(out);
    return out;
}

// Appends to one shared string through the whole recursion. Only an element's own attributes are
// written, so a subtree that relies on a namespace declared by an ancestor comes out without that
// declaration.
void XmlElement::writeTo(QString &out) const {
    out += u'<';
    out += name_;
    for (const auto &attribute : attributes_) {
        out += u' ';
        out += attribute.name;
        out += u"=\"";
        appendEscapedAttribute(out, attribute.value);
        out += u'"';
    }
    if (children_.empty()) {
        out += u"/>";
        return;
    }
    out += u'>';
    for (const auto &child : children_) {
        if (child.isElement())
            child.element().writeTo(out);
        else
            appendEscapedText(out, child.text());
    }
    out += u"</";
    out += name_;
    out += u'>';
}

// The parent is not compared, so a detached copy equals its original. The size check comes first
// because the loop indexes both child lists together.
bool XmlElement::operator==(const XmlElement &other) const {
    if (name_ != other.name_ || attributes_ != other.attributes_ || children_.size() != other.children_.size())
        return false;
    for (std::size_t i = 0; i < children_.size(); ++i) {
        const auto &mine = children_[i];
        const auto &theirs = other.children_[i];
        if (mine.isElement() != theirs.isElement())
            return false;
        if (mine.isElement() ? !(mine.element() == theirs.element()) : mine.text() != theirs.text())
            return false;
    }
    return true;
}

// Quotes stay as they are, since they have no special meaning in element content.
void appendEscapedText(QString &out, QStringView text) {
    for (const QChar ch : text) {
        switch (ch.unicode()) {
        case u'&': out += u"&amp;"; break;
        case u'<': out += u"&lt;"; break;
        case u'>': out += u"&gt;"; break;
        case u'\r': out += u"&#13;"; break;
        default: out += ch;
        }
    }
}

void appendEscapedAttribute(QString &out, QStringView value) {
    for (const QChar ch : value) {
        switch (ch.unicode()) {
        case u'&': out += u"&amp;"; break;
        case u'<': out += u"&lt;"; break;
        case u'>': out += u"&gt;"; break;
        case u'"': out += u"&quot;"; break;
        // Literal white space other than a space is normalised to a space in attribute values.
        case u'\t': out += u"&#9;"; break;
        // As character references, line breaks survive that normalisation and read back as the
        // same characters.
        case u'\n': out += u"&#10;"; break;
        case u'\r': out += u"&#13;"; break;
        default: out += ch;
        }
    }
}

} // namespace vexal
