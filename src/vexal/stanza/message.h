#pragma once

#include "vexal/stanza/attributes.h"
#include "vexal/stanza/error_stanza.h"
#include "vexal/stanza/message_extension.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace vexal {

// A message stanza: the text children it knows, recognised payloads and the
// unrecognised children kept as extensions.
class Message : public Attributes {
public:
    explicit Message(std::optional<QString> body = std::nullopt, std::optional<QString> nick = std::nullopt,
                     std::optional<QString> subject = std::nullopt, std::optional<QString> thread = std::nullopt);

    std::optional<QString> subject;
    std::optional<QString> body;
    std::optional<QString> thread;
    std::optional<QString> nick;
    std::optional<ErrorStanza> error; // read, not written
    std::vector<StanzaPtr> payloads;
    std::vector<MessageExtension> extensions;

    // The element name is not checked. Children that no payload class takes
    // become extensions with their whole element kept.
    static Message fromXml(const XmlElement &element);
    // The same, moving the children kept as extensions out of `element`
    // instead of copying them; what is left of its children is unspecified.
    static Message fromXml(XmlElement &&element);
    // Parses a whole document; any failure is VexalInternalException::invalidXml().
    static Message fromString(const QString &text);

    XmlElement toXml() const override;
    QString name() const override { return QStringLiteral("message"); }

    // The payloads of one class, in document order.
    template <typename T> std::vector<std::shared_ptr<T>> get() const {
        std::vector<std::shared_ptr<T>> out;
        for (const auto &payload : payloads) {
            if (auto typed = std::dynamic_pointer_cast<T>(payload))
                out.push_back(std::move(typed));
        }
        return out;
    }

private:
    // `owned`: the same element when its children may be taken over, else null.
    static Message read(const XmlElement &element, XmlElement *owned);
};

} // namespace vexal
