#pragma once

#include "vexal/stanza/stanza.h"
#include "vexal/xml/xml_element.h"

#include <QString>

#include <optional>
#include <vector>

namespace vexal {

// A generic element that no payload class recognised.
class Node {
public:
    Node() = default;
    explicit Node(QString name) : name(std::move(name)) {}
    virtual ~Node() = default;
    Node(const Node &) = default;
    Node &operator=(const Node &) = default;
    Node(Node &&) noexcept = default;
    Node &operator=(Node &&) noexcept = default;

    QString name;                        // local name
    std::optional<QString> content;      // all descendant text joined
    std::vector<XmlAttribute> attributes; // by local name, in document order
    std::vector<Node> nodes;             // children no payload class recognised
    std::vector<StanzaPtr> stanzas;      // children recognised as payloads

    // Children are tried as payloads first; any failure keeps them generically.
    static Node fromXml(const XmlElement &element);

    virtual XmlElement toXml() const;
    virtual QString toString() const;

    std::optional<QString> attribute(QStringView localName) const;
    // Replaces the value under that name, else appends it.
    void setAttribute(const QString &localName, const QString &value);
};

} // namespace vexal
