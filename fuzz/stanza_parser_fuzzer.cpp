// Feeds arbitrary inbound text to the library's stream parser and runs the
// app's stanza parser on every message and presence it yields, as the
// account "juliet@example.org". A stand-in for the account's encryption
// "decrypts" a message by handing back the text inside its <openpgp/>
// element, so the parser's reading of decrypted payloads is fuzzed as well.
// Any input may be dropped, but the parser must not throw.

#include "data/network/message_crypto.h"
#include "data/network/stanza_parser.h"
#include "vexal/log/log.h"
#include "vexal/parser/stream_parse_exception.h"
#include "vexal/parser/stream_parser.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

using namespace ostrel;

class PassThroughCrypto : public MessageCrypto {
public:
    bool isAvailable() const override { return true; }
    bool hasPrivateKey() const override { return true; }
    std::optional<QString> publicKey() const override { return std::nullopt; }
    std::optional<QString> recoveryCode() const override { return std::nullopt; }
    bool hasPeerKey(const QString &) const override { return true; }
    void registerPeerKey(const QString &, const QString &) override {}
    QCoro::Task<> preloadPeerKeys() override { co_return; }
    QCoro::Task<bool> hasLocalKey(QString) override { co_return true; }
    QCoro::Task<bool> ensureKey(QString, QString) override { co_return true; }
    QCoro::Task<> initializeOwnKey(QString, QString, std::optional<QString>, KeyDirectory &) override { co_return; }
    QCoro::Task<QString> escrowBlob() override { co_return QString(); }
    QCoro::Task<QString> encryptTo(QString, QString plaintext) override { co_return plaintext; }
    QCoro::Task<std::optional<QString>> decryptFrom(QString ciphertext, QString) override { co_return ciphertext; }
    void setKeyBackupListener(std::function<void(const QString &)>) override {}
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static vexal::Log silent{[](std::string_view) {}};
    static PassThroughCrypto crypto;
    static StanzaParser parser(QStringLiteral("juliet@example.org"), &crypto);

    std::vector<vexal::StreamObject> objects;
    vexal::StreamParser stream;
    try {
        objects = stream.feed(QByteArrayView(data, qsizetype(size)));
    } catch (const vexal::StreamParseException &error) {
        objects = error.completed();
    }
    for (const auto &object : objects) {
        const auto *element = std::get_if<vexal::StreamElement>(&object);
        if (!element)
            continue;
        const QStringView name = element->element().localName();
        if (name != u"message" && name != u"presence")
            continue;
        try {
            (void)QCoro::waitFor(parser.parse(element->element()));
        } catch (const std::exception &error) {
            std::fprintf(stderr, "stanza parser fuzzer: parse threw: %s\n", error.what());
            std::abort();
        }
    }
    return 0;
}
