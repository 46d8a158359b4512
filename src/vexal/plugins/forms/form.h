#pragma once

#include "vexal/plugins/forms/field.h"
#include "vexal/plugins/forms/form_type.h"
#include "vexal/stanza/message_stanza.h"

#include <QString>

#include <optional>
#include <vector>

namespace vexal {

// A data form ("jabber:x:data"): carried in messages, commands and archive queries.
class Form : public MessageStanza {
public:
    explicit Form(FormType type, std::vector<Field> fields = {}, std::optional<QString> instructions = std::nullopt,
                  std::optional<Field> reported = std::nullopt);

    FormType type;
    std::optional<QString> instructions;
    std::optional<Field> reported; // of several reported columns, the last one
    std::vector<Field> fields;     // item rows are flattened into the fields

    void addFields(const std::vector<Field> &more);

    // Throws MissingAttributeError for a form without a "type" attribute.
    static Form fromXml(const XmlElement &element);
    XmlElement toXml() const override;
    QString name() const override { return QStringLiteral("dataforms"); }
};

} // namespace vexal
