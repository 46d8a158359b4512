#include "presentation/chat/reply_quote.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

ChatMessage withIds(const char *localId, std::optional<QString> stanzaId, const char *body) {
    ChatMessage m;
    m.localId = QString::fromUtf8(localId);
    m.stanzaId = std::move(stanzaId);
    m.body = QString::fromUtf8(body);
    return m;
}

TEST(ReplyQuoteTest, TheReferencedLoadedMessageIsQuoted) {
    ChatMessage gone = withIds("l3", QStringLiteral("s3"), "");
    gone.isRetracted = true;
    const QList<ChatMessage> loaded{withIds("l1", QStringLiteral("s1"), "first"), withIds("l2", std::nullopt, "second"),
                                    gone};
    struct Case {
        const char *what;
        std::optional<QString> toStanza;
        std::optional<QString> toLocal;
        std::optional<QString> quotedBody;
    };
    const std::vector<Case> cases{
        {"by stanza id", QStringLiteral("s1"), std::nullopt, QStringLiteral("first")},
        {"by local id", std::nullopt, QStringLiteral("l2"), QStringLiteral("second")},
        {"stanza id given as the local id", QStringLiteral("l2"), std::nullopt, QStringLiteral("second")},
        {"the stanza id wins", QStringLiteral("s1"), QStringLiteral("l2"), QStringLiteral("first")},
        {"not loaded", QStringLiteral("s9"), std::nullopt, std::nullopt},
        {"retracted", QStringLiteral("s3"), std::nullopt, std::nullopt},
        {"not a reply", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        ChatMessage reply;
        reply.replyToStanzaId = c.toStanza;
        reply.replyToLocalId = c.toLocal;
        const auto quoted = quotedMessage(reply, loaded);
        EXPECT_EQ(quoted ? std::optional<QString>(quoted->body) : std::nullopt, c.quotedBody) << c.what;
    }
}

} // namespace
} // namespace ostrel
