#pragma once

#include "vexal/stanza/packet.h"

#include <QObject>
#include <QString>

#include <functional>

namespace vexal {

// What request-response code needs of the transport: sending, and named
// one-shot timers. A QObject so that waits can tell when it is gone.
class PacketTransport : public QObject {
public:
    using QObject::QObject;

    virtual void send(PacketPtr packet) = 0;
    // Runs `callback` once after `seconds`, then forgets `name`. While a timer
    // under `name` is pending, another schedule under that name is ignored.
    virtual void schedule(const QString &name, std::function<void()> callback, int seconds) = 0;
    virtual void cancelSchedule(const QString &name) = 0;
    // The account's address (the bound one once known); empty when there is none.
    virtual QString accountJid() const { return {}; }
};

} // namespace vexal
