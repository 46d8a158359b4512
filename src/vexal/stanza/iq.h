#pragma once

#include "vexal/stanza/attributes.h"
#include "vexal/stanza/error_stanza.h"
#include "vexal/stanza/node.h"
#include "vexal/stanza/object_lock.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace vexal {

class PacketTransport;

// An iq stanza: one recognised payload, or one unrecognised child kept
// generically, and an optional error.
class IQ : public Attributes {
public:
    // With generateID, the id is a fresh generateUniqueID().
    explicit IQ(bool generateID = false);

    std::optional<ErrorStanza> error;
    StanzaPtr payload;
    std::shared_ptr<Node> any;
    // The name of the handler that waits for the answer: generateUniqueID("handler").
    QString handlerName;

    // Throws VexalInternalException::invalidNode for another element. Children
    // no payload class takes are kept in `any` (logged as a warning).
    static IQ fromXml(const XmlElement &element);
    // Parses a whole document; any failure is VexalInternalException::invalidXml().
    static IQ fromString(const QString &text);

    XmlElement toXml() const override;
    QString name() const override { return QStringLiteral("iq"); }
    bool equals(const Stanza &other) const override;

    // Makes this IQ an error reply carrying `error`; addresses and id stay.
    void makeError(const ErrorStanza &error);

    using ResultCallback = std::function<QCoro::Task<void>(const IQ &result)>;
    using FailureCallback = std::function<QCoro::Task<void>(const ErrorStanza &error)>;

    // Sends the IQ and waits for the answer of type result or error, at most
    // `timeoutSeconds`. Throws StanzaException::timeout when none comes. The
    // callbacks see the result, or the error of an error answer.
    //
    // Sends of one IQ object take turns: a later one is written only once the
    // earlier has its answer or has timed out. They share an id and a handler
    // name, so overlapping they would take each other's answers.
    static QCoro::Task<IQ> send(std::shared_ptr<IQ> iq, PacketTransport &transport, ResultCallback callback = {},
                                FailureCallback failureCallback = {}, int timeoutSeconds = 5);

private:
    ObjectLock sendLock_;
};

using IQPtr = std::shared_ptr<IQ>;

} // namespace vexal
