#pragma once

#include "vexal_transport.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace vexal {

// A CTransportConfig together with the UTF-8 strings it points to; both live
// exactly as long as the helper, which is dropped right after the create call.
class TransportConfigHelper {
public:
    TransportConfigHelper(const QString &host, quint16 port, quint32 transportMode, quint32 timeValue,
                          const QString &serviceDomain, const QString &secondName, bool flag,
                          const QString &webSocketPath);

    TransportConfigHelper(const TransportConfigHelper &) = delete;
    TransportConfigHelper &operator=(const TransportConfigHelper &) = delete;

    const CTransportConfig *config() const { return &config_; }

private:
    QByteArray host_;
    QByteArray serviceDomain_;
    QByteArray secondName_;
    QByteArray webSocketPath_;
    CTransportConfig config_{};
};

} // namespace vexal
