/*
 * Checks the archive query in both directions, and the filter form that narrows it to a start time
 * and a peer. A shared helper builds one full request from the filter, a page set and the flip
 * flag. The tests compare its exact text and then feed its XML back to the reader. Reading is not
 * a full inverse of writing, because the flip flag is lost on the way.
 */
#include "vexal/plugins/mam/mam.h"
#include "vexal/plugins/mam/mam_query.h"

#include "vexal/stanza/xml_document.h"

#include <gtest/gtest.h>

using namespace vexal;

namespace {

// Builds a page request of 50 messages with both filter fields set. Passing nullopt for after
// leaves the cursor out, which asks for a page without a starting point.
MAMQuery historyPage(const std::optional<QString> &after) {
    MAMQuery query;
    query.set = RSMSet();
    query.set->max = 50;
    query.set->after = after;
    query.form = MAM::createFilter(QStringLiteral("2026-03-01T08:15:00.000Z"), QStringLiteral("romeo@montague.lit"));
    query.flipPage = true;
    return query;
}

TEST(MAMQuery, WritesTheFormThenTheSetThenFlipPage) {
    EXPECT_EQ(historyPage(QStringLiteral("09af3-cc343-b409f")).toXmlString(),
              R"(<query xmlns="urn:xmpp:mam:2">)"
              R"(<x xmlns="jabber:x:data" type="submit">)"
              R"(<field var="FORM_TYPE" type="hidden"><value>urn:xmpp:mam:2</value></field>)"
              R"(<field var="start"><value>2026-03-01T08:15:00.000Z</value></field>)"
              R"(<field var="with"><value>romeo@montague.lit</value></field>)"
              R"(</x>)"
              R"(<set xmlns="http://jabber.org/protocol/rsm"><max>50</max><after>09af3-cc343-b409f</after></set>)"
              R"(<flip-page/>)"
              R"(</query>)");
}

TEST(MAMQuery, ReadsItsOwnOutputBackExceptFlipPage) {
    const MAMQuery written = historyPage(std::nullopt);
    // The element goes straight from the writer to the reader without passing through text.
    const MAMQuery read = MAMQuery::fromXml(written.toXml());
    ASSERT_TRUE(read.set.has_value());
    EXPECT_EQ(read.set->max, 50);
    EXPECT_FALSE(read.set->after.has_value());
    ASSERT_TRUE(read.form.has_value());
    // The three fields are FORM_TYPE, start and with.
    EXPECT_EQ(read.form->fields.size(), 3u);
    EXPECT_FALSE(read.flipPage);

    // Clearing the flag on a copy removes the one expected difference, so the rest of the query
    // can be compared as a whole.
    MAMQuery withoutFlip = written;
    withoutFlip.flipPage = false;
    EXPECT_EQ(read.toXmlString(), withoutFlip.toXmlString());
}

// Declaring the rsm prefix on the query changes nothing, since neither child uses it. Both inherit
// urn:xmpp:mam:2 and are skipped.
TEST(MAMQuery, IgnoresASetOrFormWhoseNamespaceIsOnlyInherited) {
    const MAMQuery query = MAMQuery::fromXml(XmlDocument::parse(
        R"(<query xmlns="urn:xmpp:mam:2" xmlns:rsm="http://jabber.org/protocol/rsm">)"
        R"(<set><max>10</max></set><x type="submit"/></query>)"));
    EXPECT_FALSE(query.set.has_value());
    EXPECT_FALSE(query.form.has_value());
    EXPECT_EQ(MAMQuery().toXmlString(), R"(<query xmlns="urn:xmpp:mam:2"/>)");
}

TEST(MAMCreateFilter, AddsStartAndWithOnlyWhenGiven) {
    struct Case {
        std::optional<QString> start;
        std::optional<QString> with;
        std::vector<QString> vars;
    };
    const QString since = QStringLiteral("2026-03-01T08:15:00.000Z");
    const QString peer = QStringLiteral("romeo@montague.lit");
    // An empty string counts as not given, just like nullopt: the second row yields FORM_TYPE
    // alone, as the first does. The order of the fields is fixed, with start before with.
    for (const Case &c : std::vector<Case>{
             {std::nullopt, std::nullopt, {"FORM_TYPE"}},
             {QString(), QString(), {"FORM_TYPE"}},
             {QString(), peer, {"FORM_TYPE", "with"}},
             {since, std::nullopt, {"FORM_TYPE", "start"}},
             {since, peer, {"FORM_TYPE", "start", "with"}},
         }) {
        const Form form = MAM::createFilter(c.start, c.with);
        EXPECT_EQ(form.type, FormType::submit);
        // The sizes must agree before the loop indexes both lists.
        ASSERT_EQ(form.fields.size(), c.vars.size());
        for (std::size_t i = 0; i < c.vars.size(); ++i)
            EXPECT_EQ(form.fields[i].var, c.vars[i]);
    }
    const Form form = MAM::createFilter(std::nullopt, peer);
    EXPECT_EQ(form.fields[0].type, FieldType::hidden);
    EXPECT_EQ(form.fields[0].values, std::vector<QString>{"urn:xmpp:mam:2"});
    // Only FORM_TYPE carries a type here; the peer field is left untyped.
    EXPECT_FALSE(form.fields[1].type.has_value());
    EXPECT_EQ(form.fields[1].values, std::vector<QString>{peer});
}

} // namespace
