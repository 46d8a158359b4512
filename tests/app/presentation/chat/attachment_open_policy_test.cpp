#include "presentation/chat/attachment_open_policy.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

const QString upload = QStringLiteral("upload.example.org");

TEST(AttachmentOpenPolicyTest, OnlySafeAddressesAreOpened) {
    struct Case {
        QString address;
        bool recordedLocally;
        bool opens;
    };
    const std::vector<Case> cases{
        {"https://files.example.net/a/photo.jpg", false, true},
        {"HTTPS://files.example.net/a/photo.jpg", false, true},
        {"https://files.example.net:8443/a.pdf?x=1#f", false, true},
        {"http://upload.example.org/share/a.m4a", false, true},
        {"http://UPLOAD.Example.ORG/share/a.m4a", false, true},
        {"http://upload.example.org:5280/share/a.m4a", false, true},
        {"http://evil.example.org/a.m4a", false, false},
        {"http://upload.example.org.evil.com/a.m4a", false, false},
        {"http://example.org/a.m4a", false, false},
        {"http://upload.example.org@evil.com/a.m4a", false, false},
        {"https://user@files.example.net/a.jpg", false, false},
        {"https://user:secret@files.example.net/a.jpg", false, false},
        {"https:///a.jpg", false, false},
        {"https://", false, false},
        {"https://files.example.net/a b.jpg", false, false},
        {"file:///etc/passwd", false, false},
        {"/etc/passwd", false, false},
        {"file:///home/me/.local/share/ostrel/voice.m4a", true, true},
        {"/home/me/.local/share/ostrel/voice.m4a", true, true},
        {"file://evil.example/share/x", true, false},
        {"relative/voice.m4a", true, false},
        {"javascript:alert(1)", false, false},
        {"javascript:alert(1)", true, false},
        {"JavaScript:alert(1)", false, false},
        {"data:text/html,<script>alert(1)</script>", false, false},
        {"data:image/png;base64,AAAA", true, false},
        {"xmpp:bob@example.org", false, false},
        {"smb://server/share/x", false, false},
        {"ftp://files.example.net/a", false, false},
        {"", false, false},
        {"", true, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(openableAttachmentUrl(c.address, upload, c.recordedLocally).has_value(), c.opens)
            << c.address.toStdString() << (c.recordedLocally ? " (recorded here)" : " (from a peer)");
}

TEST(AttachmentOpenPolicyTest, WithoutAnUploadServiceNoPlainHttpOpens) {
    EXPECT_FALSE(openableAttachmentUrl(QStringLiteral("http://upload.example.org/a"), QString(), false));
    EXPECT_TRUE(openableAttachmentUrl(QStringLiteral("https://upload.example.org/a"), QString(), false));
}

TEST(AttachmentOpenPolicyTest, ALocalPathOpensAsAFileAddress) {
    const auto url = openableAttachmentUrl(QStringLiteral("/tmp/voice 1.m4a"), upload, true);
    ASSERT_TRUE(url);
    EXPECT_TRUE(url->isLocalFile());
    EXPECT_EQ(url->toLocalFile(), "/tmp/voice 1.m4a");
}

TEST(AttachmentOpenPolicyTest, AWebAddressOpensUnchanged) {
    const auto url = openableAttachmentUrl(QStringLiteral("https://files.example.net/a/photo.jpg?x=1"), upload, false);
    ASSERT_TRUE(url);
    EXPECT_EQ(url->toString(), "https://files.example.net/a/photo.jpg?x=1");
}

} // namespace
} // namespace ostrel
