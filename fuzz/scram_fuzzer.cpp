// Feeds arbitrary bytes to the SCRAM client as the server's side of one
// exchange, after a fixed client-first message: the first byte picks the
// hash, the rest up to a NUL byte is the server-first message, and what
// follows is the success text carrying the server-final message (Base64).
// Any input may be refused, but only with the library's SASL error.

#include "vexal/sasl/sasl_exception.h"
#include "vexal/sasl/scram.h"

#include <QString>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

using namespace vexal;

// The client nonce the seeds answer.
constexpr auto clientNonce = "k3Vq9ZtR2wXb";

// A large count makes one run take seconds: a stall, not a finding. Every
// "i=" value is checked, which covers the one the parser reads.
bool slowIterationCount(const QString &serverFirst) {
    for (qsizetype at = serverFirst.indexOf(u"i="); at >= 0; at = serverFirst.indexOf(u"i=", at + 1)) {
        const qsizetype end = serverFirst.indexOf(u',', at);
        bool ok = false;
        const qint64 count = serverFirst.mid(at + 2, end < 0 ? -1 : end - at - 2).toLongLong(&ok, 10);
        if (ok && count > 8192 && count <= Scram::maximumIterations)
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static const std::array<QString, 5> hashes{QStringLiteral("SHA-1"), QStringLiteral("SHA-256"), QStringLiteral("SHA-384"), QStringLiteral("SHA-512"), QStringLiteral("MD5")};
    if (size == 0)
        return 0;
    const QByteArrayView rest(data + 1, qsizetype(size - 1));
    const qsizetype separator = rest.indexOf('\0');
    const QString serverFirst = QString::fromUtf8(separator < 0 ? rest : rest.first(separator));
    const QString success = separator < 0 ? QString() : QString::fromUtf8(rest.sliced(separator + 1));
    if (slowIterationCount(serverFirst))
        return 0;

    Scram scram;
    scram.setNonceSource([] { return QString::fromLatin1(clientNonce); });
    (void)scram.clientFirstMessage(QStringLiteral("juliet"));
    try {
        const QString clientFinal = scram.clientFinalMessage(hashes[data[0] % hashes.size()], QStringLiteral("balcony"), serverFirst);
        if (!clientFinal.startsWith(u"c=biws,r=")) {
            std::fprintf(stderr, "scram fuzzer: malformed client-final message\n");
            std::abort();
        }
    } catch (const SASLException &) {
        if (scram.verifyServerSignature(success)) {
            std::fprintf(stderr, "scram fuzzer: signature accepted after a refused challenge\n");
            std::abort();
        }
        return 0;
    }
    (void)scram.verifyServerSignature(success);
    return 0;
}
