#pragma once

#include "vexal/client/vexal_base.h"

namespace vexal {

// The client the app creates, one per account.
class Vexal : public VexalBase {
public:
    Vexal(const QString &host, const QString &storagePath, const QString &jid, Log *logger, const QString &password,
          NativeLinkFactory linkFactory = {});
    ~Vexal() override;

    // Registers the features and handlers, then starts a connection attempt.
    // Called again for every reconnection.
    Transport &connect();

    const QString &language() const noexcept { return language_; }

private:
    void setup();

    QString language_ = QStringLiteral("en");
};

} // namespace vexal
