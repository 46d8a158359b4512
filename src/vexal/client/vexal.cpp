/*
 * Configures the client on top of VexalBase: it registers the two features that can run before
 * authentication and sets the texts that open and close the stream. All this is in place when the
 * constructor returns, so connect() only has to start the transport. The features wait in priority
 * order until a features packet announces them.
 */
#include "vexal/client/vexal.h"

#include "vexal/client/session.h"
#include "vexal/client/stream_features.h"
#include "vexal/client/tls_proceed.h"
#include "vexal/sasl/feature_mechanisms.h"
#include "vexal/sasl/sasl.h"
#include "vexal/transport/transport.h"

namespace vexal {

Vexal::Vexal(const QString &host, const QString &storagePath, const QString &jid, Log *logger,
             const QString &password, NativeLinkFactory linkFactory)
    : VexalBase(host, storagePath, jid, logger, std::move(linkFactory)) {
    setup();
    if (!password.isEmpty())
        setCredential(QStringLiteral("password"), password);
}

Vexal::~Vexal() = default;

void Vexal::setup() {
    // registerFeature() ignores a name it already has, so old entries must go first for new ones
    // to take effect.
    clearFeatures();
    createFeatureMechanisms();

    // TLS belongs to the native transport; a server that offers STARTTLS
    // anyway is told to proceed and negotiation goes on without a restart.
    registerFeature(
        QStringLiteral("starttls"),
        [this](const StreamFeatures &) -> QCoro::Task<bool> {
            markNegotiated(QStringLiteral("starttls"));
            send(std::make_shared<TLSProceed>());
            co_return true;
        },
        10, false);
    // Runs after `starttls` (50 against 10). A processed login ends the round, since the server
    // sends a new feature list on the restarted stream.
    registerFeature(
        QStringLiteral("mechanisms"),
        [this](const StreamFeatures &features) -> QCoro::Task<bool> {
            co_return featureMechanisms().handleSASLAuth(features.mechanisms);
        },
        50, true);

    const QString domain = requestedJid().domain().isEmpty() ? transport().connection().host() : requestedJid().domain();
    // Both values go in through one arg() call, so a "%2" inside the domain is not replaced.
    transport().setStreamHeader(QStringLiteral("<open xmlns='urn:ietf:params:xml:ns:xmpp-framing' to='%1' version='1.0' "
                                               "xml:lang='%2'/>")
                                    .arg(domain, language_));
    transport().setStreamFooter(QStringLiteral("<close xmlns='urn:ietf:params:xml:ns:xmpp-framing'/>"));
    registerSessionHandlers();
}

Transport &Vexal::connect() { return VexalBase::connect(); }

} // namespace vexal
