/*
 * Tests feed parsing and version ordering on strings in memory, with no server or network.
 * Appcast::fromXml() turns a document into items and drops those for other systems, or throws
 * UpdateCheckError. newest() then chooses among the items left by version order, and the
 * ReleaseVersion tests at the end pin down that order by itself.
 */
#include "services/updater/appcast.h"
#include "services/updater/release_version.h"
#include "services/updater/update_check_error.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// Declares the sparkle prefix that the items use; without it the document is malformed, as one
// case below shows. With empty items it is still a valid feed.
QByteArray feedOf(const QByteArray &items) {
    return R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle" xmlns:dc="http://purl.org/dc/elements/1.1/">
  <channel>
    <title>Ostrel</title>
    <language>en</language>
)" + items + R"(
  </channel>
</rss>)";
}

TEST(Appcast, ReadsVersionsAndLinksFromTheItemOrItsEnclosure) {
    const Appcast appcast = Appcast::fromXml(feedOf(R"(
    <item>
      <title>Ostrel 1.5</title>
      <link>https://ostrel.chat/download</link>
      <sparkle:version>1.5.0</sparkle:version>
      <sparkle:shortVersionString>1.5</sparkle:shortVersionString>
      <sparkle:releaseNotesLink>https://ostrel.chat/releases/1.5</sparkle:releaseNotesLink>
      <pubDate>Mon, 14 Dec 2026 10:00:00 +0000</pubDate>
      <enclosure url="https://ostrel.chat/ostrel_1.5.0_amd64.deb" sparkle:version="9.9.9" length="1" type="application/octet-stream"/>
    </item>
    <item>
      <title>Ostrel 1.4</title>
      <enclosure url="https://ostrel.chat/ostrel_1.4.0_amd64.deb" sparkle:version="1.4.0" sparkle:shortVersionString="1.4" sparkle:os="linux"/>
    </item>)"));

    // The channel's own title, not that of an item, although items have title elements too.
    EXPECT_EQ(appcast.title, "Ostrel");
    ASSERT_EQ(appcast.items.size(), 2);
    const AppcastItem &first = appcast.items[0];
    EXPECT_EQ(first.title, "Ostrel 1.5");
    // The item's own element wins over its enclosure's attribute.
    EXPECT_EQ(first.version, "1.5.0");
    // The short version string is preferred for display: "1.5" here, not "1.5.0".
    EXPECT_EQ(first.displayVersion(), "1.5");
    EXPECT_EQ(first.link, QUrl("https://ostrel.chat/download"));
    EXPECT_EQ(first.releaseNotesLink, QUrl("https://ostrel.chat/releases/1.5"));
    const AppcastItem &second = appcast.items[1];
    EXPECT_EQ(second.version, "1.4.0");
    EXPECT_EQ(second.shortVersionString, "1.4");
    EXPECT_EQ(second.os, "linux");
    // A missing element is no error and leaves the field empty.
    EXPECT_TRUE(second.link.isEmpty());
}

// Systems are filtered while parsing, so newest() cannot return 3.0.0 for macOS. "Linux" matches
// whatever its case, and an item that names no system is kept.
TEST(Appcast, LeavesOutItemsForOtherSystems) {
    const Appcast appcast = Appcast::fromXml(feedOf(R"(
    <item><sparkle:version>3.0.0</sparkle:version><enclosure url="https://x/a.zip" sparkle:os="macos"/></item>
    <item><sparkle:version>2.9.0</sparkle:version><enclosure url="https://x/a.msi" sparkle:os="windows-x64"/></item>
    <item><sparkle:version>2.8.0</sparkle:version><sparkle:os>Linux</sparkle:os></item>
    <item><sparkle:version>2.7.0</sparkle:version></item>)"));

    ASSERT_EQ(appcast.items.size(), 2);
    EXPECT_EQ(appcast.items[0].version, "2.8.0");
    EXPECT_EQ(appcast.items[1].version, "2.7.0");
    ASSERT_TRUE(appcast.newest());
    EXPECT_EQ(appcast.newest()->version, "2.8.0");
}

// Numbers are compared as numbers: as text, 1.9.0 would come after 1.10.0. The release also beats
// its own candidate 1.10.0-rc1, which stands last.
TEST(Appcast, NewestIsTheHighestVersionWhereverItStands) {
    const Appcast appcast = Appcast::fromXml(feedOf(R"(
    <item><sparkle:version>1.9.0</sparkle:version></item>
    <item><sparkle:version>1.10.0</sparkle:version></item>
    <item><sparkle:version>not a version</sparkle:version></item>
    <item><title>no version at all</title></item>
    <item><sparkle:version>1.10.0-rc1</sparkle:version></item>)"));

    // Items with an unreadable or missing version stay in the list; newest() merely passes over
    // them.
    ASSERT_EQ(appcast.items.size(), 5);
    ASSERT_TRUE(appcast.newest());
    EXPECT_EQ(appcast.newest()->version, "1.10.0");
}

TEST(Appcast, AFeedWithoutItemsHasNoNewest) {
    EXPECT_FALSE(Appcast::fromXml(feedOf("")).newest());
}

// Two kinds of error are told apart: text that is not well-formed XML, and sound XML that is
// something other than a feed. In "not closed", chopping 10 bytes removes the closing rss tag and
// its line break, and cuts the channel tag to "</chann".
TEST(Appcast, BrokenOrForeignDocumentsAreErrors) {
    const struct {
        const char *name;
        QByteArray xml;
        const char *message;
    } cases[] = {
        {"empty", "", "malformed appcast"},
        {"not closed", feedOf("<item><sparkle:version>1.0</sparkle:version>").chopped(10), "malformed appcast"},
        {"mismatched tags", feedOf("<item><title>x</item></title>"), "malformed appcast"},
        {"junk after the feed", feedOf("") + "<rss/>", "malformed appcast"},
        {"undeclared prefix", "<rss><channel><item><sparkle:version>1</sparkle:version></item></channel></rss>",
         "malformed appcast"},
        {"html page", "<html><body>Not found</body></html>", "not an appcast"},
        {"rss without channel", "<rss version=\"2.0\"/>", "not an appcast"},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        try {
            Appcast::fromXml(testCase.xml);
            // Reached only if nothing was thrown, so a document accepted by mistake fails its row
            // while the other rows still run.
            ADD_FAILURE() << "no error";
        } catch (const UpdateCheckError &error) {
            // Only the start is fixed, which leaves room for details after it.
            EXPECT_TRUE(error.message().startsWith(QLatin1String(testCase.message))) << error.what();
        }
    }
}

TEST(Appcast, EntityExpansionIsBounded) {
    // A "billion laughs" feed must fail, not fill the memory.
    QByteArray doctype = "<!DOCTYPE rss [<!ENTITY a0 \"xxxxxxxxxx\">";
    // Each level refers ten times to the one before. a0 has 10 characters and a1 has 100, so a9
    // would grow to 10 to the power of 10 characters from a document of a few hundred bytes.
    for (int i = 1; i < 10; ++i)
        doctype += QStringLiteral("<!ENTITY a%1 \"&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;\">")
                       .arg(i)
                       .arg(i - 1)
                       .toUtf8();
    doctype += "]>";
    // The title uses a9, so the parser has to expand it. The elements are those of a proper feed,
    // so the entities are the only thing wrong here.
    const QByteArray xml = doctype + "<rss><channel><title>&a9;</title></channel></rss>";
    EXPECT_THROW(Appcast::fromXml(xml), UpdateCheckError);
}

// Numbers decide first and suffixes after: 1.4.0-rc2 is below 1.4.1-rc1, yet 1.4.0-rc1 is below
// 1.4.0.
TEST(ReleaseVersion, OrdersReleases) {
    const struct {
        const char *lower;
        const char *higher;
    } ordered[] = {
        {"1.4.0", "1.4.1"},      {"1.9", "1.10"},         {"0.1.0", "1.0"},          {"1.4.0-rc1", "1.4.0"},
        {"1.4.0-alpha", "1.4.0-beta"}, {"1.4.0", "v1.5"}, {"1.4.0-rc2", "1.4.1-rc1"}, {"2", "2.0.1"},
    };
    for (const auto &pair : ordered) {
        SCOPED_TRACE(std::string(pair.lower) + " < " + pair.higher);
        const auto lower = ReleaseVersion::fromString(pair.lower);
        const auto higher = ReleaseVersion::fromString(pair.higher);
        // Both must be readable before they are dereferenced below.
        ASSERT_TRUE(lower && higher);
        EXPECT_LT(*lower, *higher);
        EXPECT_GT(*higher, *lower);
    }
    // Missing trailing numbers count as zero, so "1.4" equals "1.4.0". A leading v, spaces around
    // the text, the case of a suffix and the hyphen before it make no difference.
    const struct {
        const char *one;
        const char *other;
    } same[] = {{"1.4", "1.4.0"}, {"v1.4.0", "1.4.0"}, {" 1.4.0 ", "1.4.0.0"}, {"1.4.0-RC1", "1.4.0rc1"}};
    for (const auto &pair : same) {
        SCOPED_TRACE(std::string(pair.one) + " == " + pair.other);
        EXPECT_EQ(*ReleaseVersion::fromString(pair.one), *ReleaseVersion::fromString(pair.other));
    }
    // Text that does not start with a number, after an optional v, gives no version at all instead
    // of a zero one.
    for (const char *unreadable : {"", "beta", "v", "-1"})
        EXPECT_FALSE(ReleaseVersion::fromString(unreadable)) << unreadable;
}

} // namespace
} // namespace ostrel
