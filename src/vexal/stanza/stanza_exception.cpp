/*
 * Carries a stanza error's condition, type and text along with the message.
 */
#include "vexal/stanza/stanza_exception.h"

namespace vexal {

StanzaException::StanzaException(QString message, QString text, QString condition, QString type)
    : VexalException(std::move(message)), text_(std::move(text)), condition_(std::move(condition)),
      type_(std::move(type)) {}

QString StanzaException::toString() const {
    return message() + QStringLiteral(": Error Type: ") + type_ + QStringLiteral(", Condition: ") + condition_;
}

// With 30 seconds the message ends in "timed out after 30s": only "%1" is replaced and the "s"
// after it is the unit. The text stays empty.
StanzaException StanzaException::timeout(int seconds) {
    return {QStringLiteral("Waiting for response from server timed out after %1s").arg(seconds), QString(),
            QStringLiteral("remote-server-timeout"), QStringLiteral("cancel")};
}

} // namespace vexal
