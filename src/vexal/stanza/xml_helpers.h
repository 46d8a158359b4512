#pragma once

#include "vexal/xml/xml_element.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace vexal {

// The first attribute whose local name is `localName`, so "foo:var" answers
// "var" too; namespace declarations ("xmlns:var") never answer.
std::optional<QString> attributeByLocalName(const XmlElement &element, QStringView localName);

// The value when it is present and non-empty: attributes that are written only
// when they say something.
std::optional<QString> nonEmpty(const std::optional<QString> &value);

// Appends <name>text</name> when the text is present and non-empty.
void appendTextChild(XmlElement &parent, const QString &name, const std::optional<QString> &text);

} // namespace vexal
