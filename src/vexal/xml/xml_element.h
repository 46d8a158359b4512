#pragma once

#include "vexal/xml/block_cache.h"

#include <QString>
#include <QStringView>

#include <memory>
#include <optional>
#include <vector>

namespace vexal {

class XmlElement;

struct XmlAttribute {
    QString name; // qualified, as written: "type", "xml:lang", "xmlns:stream"
    QString value;

    bool operator==(const XmlAttribute &) const = default;
};

class XmlNode;

// An element's attributes and children live in blocks that are reused for the
// next stanza's tree (see BlockCache).
using XmlAttributes = std::vector<XmlAttribute, BlockAllocator<XmlAttribute>>;
using XmlNodes = std::vector<XmlNode, BlockAllocator<XmlNode>>;

// A child of an element: either an element or a run of text.
class XmlNode {
public:
    explicit XmlNode(std::unique_ptr<XmlElement> element);
    explicit XmlNode(QString text);
    XmlNode(const XmlNode &other) = delete;
    XmlNode &operator=(const XmlNode &other) = delete;
    XmlNode(XmlNode &&) noexcept = default;
    XmlNode &operator=(XmlNode &&) noexcept = default;
    ~XmlNode();

    bool isElement() const noexcept { return element_ != nullptr; }
    // Only for element nodes.
    XmlElement &element() { return *element_; }
    const XmlElement &element() const { return *element_; }
    // Only for text nodes.
    const QString &text() const noexcept { return text_; }
    QString &text() noexcept { return text_; }

private:
    std::unique_ptr<XmlElement> element_;
    QString text_;
};

// The one element tree the whole packet model shares: a qualified name,
// attributes in document order, element and text children in document order,
// and a link to the parent element for namespace lookup. Copies are deep and
// detached (a copy has no parent).
class XmlElement {
public:
    explicit XmlElement(QString qualifiedName);
    // For parsers that know already where the local name starts: the index
    // just past the prefix's colon, 0 without a prefix.
    XmlElement(QString qualifiedName, qsizetype localNameStart);
    XmlElement(const XmlElement &other);
    XmlElement &operator=(const XmlElement &other);
    XmlElement(XmlElement &&other) noexcept;
    XmlElement &operator=(XmlElement &&other) noexcept;
    ~XmlElement();

    static void *operator new(std::size_t bytes) { return BlockCache::allocate(bytes); }
    static void operator delete(void *element, std::size_t bytes) noexcept { BlockCache::deallocate(element, bytes); }

    const QString &qualifiedName() const noexcept { return name_; }
    // Asked for every child of every received stanza, so where it starts is
    // kept rather than searched for.
    QStringView localName() const noexcept { return QStringView(name_).sliced(localNameStart_); }
    // The local name as a string of its own; shares the qualified name's
    // text when there is no prefix.
    QString localNameString() const { return localNameStart_ == 0 ? name_ : name_.sliced(localNameStart_); }
    // Empty when the name has none.
    QStringView prefix() const noexcept {
        return localNameStart_ == 0 ? QStringView() : QStringView(name_).first(localNameStart_ - 1);
    }

    const XmlElement *parent() const noexcept { return parent_; }

    // Attributes by qualified name.
    const XmlAttributes &attributes() const noexcept { return attributes_; }
    std::optional<QString> attribute(QStringView qualifiedName) const;
    bool hasAttribute(QStringView qualifiedName) const;
    // Replaces the value of an attribute of that name, else appends it.
    void setAttribute(const QString &qualifiedName, const QString &value);
    void reserveAttributes(std::size_t count) { attributes_.reserve(count); }
    // Appends without looking for an existing attribute (for parsers).
    void appendAttribute(QString qualifiedName, QString value);

    const XmlNodes &children() const noexcept { return children_; }
    // Takes the element as a child and returns it in its place in the tree.
    XmlElement &appendChild(XmlElement child);
    XmlElement &appendChild(std::unique_ptr<XmlElement> child);
    // Appends text; joins it to a preceding text child.
    void appendText(QStringView text);
    void appendText(QString &&text);

    // Moves the element at `index` of children() out, for decoders that keep
    // parts of a tree they own instead of copying them. An empty element
    // stays in its place, so loops over the children go on. The node must be
    // an element.
    XmlElement takeChild(std::size_t index);
    // The element at `index` of children(), for the same decoders, to take
    // parts of it over in place. The node must be an element.
    XmlElement &elementAt(std::size_t index) { return children_.at(index).element(); }

    // Child elements in document order.
    std::vector<const XmlElement *> childElements() const;

    // The same without collecting them: for loops on the inbound path.
    class ChildElementRange;
    ChildElementRange childElementRange() const noexcept;
    // The first child element with this local name, if any.
    const XmlElement *firstChild(QStringView localName) const;
    // All descendant text joined in document order.
    QString innerText() const;

    // The namespace bound to `prefix` (empty: the default namespace) by the
    // declarations of this element and its ancestors. "xml" is always bound.
    std::optional<QString> lookupNamespace(QStringView prefix) const;
    // The namespace of this element's own name, if one is declared.
    std::optional<QString> namespaceUri() const;

    // Serialises without a declaration or pretty-printing, escaping text and
    // attribute values.
    QString toString() const;
    void writeTo(QString &out) const;

    // Structural equality: names, attributes in order, children in order.
    bool operator==(const XmlElement &other) const;

private:
    void adoptChildren();
    void reserveChild();

    QString name_;
    XmlAttributes attributes_;
    XmlNodes children_;
    const XmlElement *parent_ = nullptr;
    qsizetype localNameStart_ = 0;
};

// Walks the element children of an element, skipping text.
class XmlElement::ChildElementRange {
public:
    class Iterator {
    public:
        using Nodes = XmlNodes::const_iterator;
        Iterator(Nodes at, Nodes end) : at_(at), end_(end) { skipText(); }
        const XmlElement *operator*() const { return &at_->element(); }
        Iterator &operator++() {
            ++at_;
            skipText();
            return *this;
        }
        bool operator==(const Iterator &other) const { return at_ == other.at_; }

    private:
        void skipText() {
            while (at_ != end_ && !at_->isElement())
                ++at_;
        }
        Nodes at_;
        Nodes end_;
    };

    explicit ChildElementRange(const XmlNodes &nodes) : nodes_(nodes) {}
    Iterator begin() const { return {nodes_.begin(), nodes_.end()}; }
    Iterator end() const { return {nodes_.end(), nodes_.end()}; }

private:
    const XmlNodes &nodes_;
};

inline XmlElement::ChildElementRange XmlElement::childElementRange() const noexcept {
    return ChildElementRange(children_);
}

// The part of a qualified name after its prefix ("xml:lang" -> "lang").
QStringView localNameOf(QStringView qualifiedName);
// The same as a string; shares the name's text when it has no prefix.
QString localNameStringOf(const QString &qualifiedName);

// Escapes text content: & < > (and a carriage return, which would otherwise
// be normalised away by the reader).
void appendEscapedText(QString &out, QStringView text);
// Escapes an attribute value written in double quotes.
void appendEscapedAttribute(QString &out, QStringView value);

} // namespace vexal
