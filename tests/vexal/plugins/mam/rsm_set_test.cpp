/*
 * Checks the paging element that archive queries and their answers share. Requests are mostly
 * built by setting fields and comparing the text written, while answers are parsed and their
 * cursors inspected. max is written in every case and defaults to zero, and the other parts appear
 * when they hold something, in a fixed order. Numbers are checked strictly while reading,
 * including the count that is then dropped.
 */
#include "vexal/plugins/mam/rsm_set.h"

#include "vexal/stanza/decimal.h"
#include "vexal/stanza/xml_document.h"

#include <gtest/gtest.h>

using namespace vexal;

namespace {

TEST(RSMSet, ReadsAPageAnswerAndKeepsEveryCursor) {
    const RSMSet set = RSMSet::fromXml(XmlDocument::parse(
        R"(<set xmlns="http://jabber.org/protocol/rsm">)"
        R"(<first index="10">28482-98726-73623</first><last>09af3-cc343-b409f</last><count>120</count>)"
        R"(</set>)"));
    // The answer carries no max, so this is the default.
    EXPECT_EQ(set.max, 0);
    EXPECT_EQ(set.first, "28482-98726-73623");
    EXPECT_EQ(set.firstIndex, 10);
    EXPECT_EQ(set.last, "09af3-cc343-b409f");
    EXPECT_FALSE(set.after.has_value());
    EXPECT_FALSE(set.before.has_value());
    EXPECT_FALSE(set.index.has_value());
    // max is always written; the count is not kept.
    EXPECT_EQ(set.toXmlString(), R"(<set xmlns="http://jabber.org/protocol/rsm"><max>0</max>)"
                                 R"(<first index="10">28482-98726-73623</first><last>09af3-cc343-b409f</last></set>)");
}

TEST(RSMSet, RoundTripsARequestWithEveryChildInOrder) {
    // This is the order the writer uses: max, after, before, first, last, index. Another order in
    // the input would not come back as the same text.
    const QString text = R"(<set xmlns="http://jabber.org/protocol/rsm"><max>50</max><after>a1</after>)"
                         R"(<before>b2</before><first index="3">f</first><last>l</last><index>7</index></set>)";
    const RSMSet set = RSMSet::fromXml(XmlDocument::parse(text));
    EXPECT_EQ(set.max, 50);
    EXPECT_EQ(set.index, 7);
    EXPECT_EQ(set.toXmlString(), text);
}

TEST(RSMSet, WritesOnlyMaxAndAfterForANextPageRequest) {
    RSMSet set;
    set.max = 50;
    set.after = QStringLiteral("09af3-cc343-b409f");
    const XmlElement element = set.toXml();
    // The two children are max and after; unset cursors add no empty elements.
    ASSERT_EQ(element.childElements().size(), 2u);
    EXPECT_EQ(set.toXmlString(), R"(<set xmlns="http://jabber.org/protocol/rsm"><max>50</max>)"
                                 R"(<after>09af3-cc343-b409f</after></set>)");
}

// before is the one cursor for which empty differs from unset: set but empty gives <before/>,
// unset gives nothing. The index of 0 is an attribute of first, so it disappears together with the
// empty first.
TEST(RSMSet, AnEmptyBeforeAsksForTheLastPageWhileEmptyCursorsAreDropped) {
    RSMSet set;
    set.max = 20;
    set.before = QString();
    set.after = QString();
    set.last = QString();
    set.first = QString();
    set.firstIndex = 0;
    EXPECT_EQ(set.toXmlString(), R"(<set xmlns="http://jabber.org/protocol/rsm"><max>20</max><before/></set>)");
}

// The missing index stays unset and is not written as index="0".
TEST(RSMSet, KeepsAFirstCursorThatCameWithoutAnIndex) {
    const RSMSet set = RSMSet::fromXml(XmlDocument::parse(
        R"(<set xmlns="http://jabber.org/protocol/rsm"><first>f1</first><last>l1</last></set>)"));
    EXPECT_FALSE(set.firstIndex.has_value());
    EXPECT_EQ(set.toXmlString(),
              R"(<set xmlns="http://jabber.org/protocol/rsm"><max>0</max><first>f1</first><last>l1</last></set>)");
}

// An empty max is an error although a missing one reads as 0, and a hexadecimal prefix is refused.
// The last row is out of range: its 20 digits exceed 18446744073709551615, the largest unsigned
// 64-bit value.
TEST(RSMSet, RejectsNumbersThatAreNotDecimal) {
    for (const char *text : {
             R"(<set xmlns="http://jabber.org/protocol/rsm"><max>fifty</max></set>)",
             R"(<set xmlns="http://jabber.org/protocol/rsm"><max></max></set>)",
             R"(<set xmlns="http://jabber.org/protocol/rsm"><count>many</count></set>)",
             R"(<set xmlns="http://jabber.org/protocol/rsm"><index>0x10</index></set>)",
             R"(<set xmlns="http://jabber.org/protocol/rsm"><first index="one">f</first></set>)",
             R"(<set xmlns="http://jabber.org/protocol/rsm"><max>99999999999999999999</max></set>)",
         }) {
        SCOPED_TRACE(text);
        EXPECT_THROW(RSMSet::fromXml(XmlDocument::parse(QString::fromUtf8(text))), InvalidNumberError);
    }
}

} // namespace
