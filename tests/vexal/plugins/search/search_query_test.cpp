/*
 * Checks that directory search queries survive the trip through an IQ, and what an empty query
 * writes. The parameterized test wraps each query in an IQ, reads it with IQ::fromString, writes
 * it again and compares the query child in canonical form with the source.
 */
#include "vexal/plugins/search/search_query.h"
#include "vexal/stanza/iq.h"

#include "xml_fixture.h"

#include <gtest/gtest.h>

namespace vexal {
namespace {

using testing::canonicalXml;
using testing::parseXml;

// Each parameter is one complete query element, which the test pastes into the IQ as markup.
class SearchQueryRoundTrip : public ::testing::TestWithParam<QString> {};

// What a directory sends must reach the application unchanged, result rows included.
TEST_P(SearchQueryRoundTrip, AnIqKeepsTheQueryAsWritten) {
    const QString text = QStringLiteral("<iq xmlns='jabber:client' type='result' id='s1' from='search.example.org'>")
        + GetParam() + QStringLiteral("</iq>");
    const IQ iq = IQ::fromString(text);
    // Without this check the comparison could pass on a query that the IQ merely kept as a generic
    // element, and SearchQuery would go untested.
    ASSERT_TRUE(std::dynamic_pointer_cast<SearchQuery>(iq.payload));
    // Only the query child is compared, so the attributes of the IQ play no part. The elements are
    // temporaries that last until this statement ends, which is why the result of firstChild is
    // used in place.
    EXPECT_EQ(canonicalXml(*iq.toXml().firstChild(u"query")), canonicalXml(*parseXml(text).firstChild(u"query")));
}

// The cases cover empty field elements, plain result rows, a data form with reported columns and
// rows, and a form still to be filled in.
INSTANTIATE_TEST_SUITE_P(
    Answers, SearchQueryRoundTrip,
    ::testing::Values(
        QStringLiteral("<query xmlns='jabber:iq:search'><instructions>Fill in</instructions><first/><last/><nick/>"
                       "<email/></query>"),
        QStringLiteral("<query xmlns='jabber:iq:search'><item jid='a@example.org'><first>A</first><nick>a</nick></item>"
                       "<item jid='b@example.org'><fn>B b</fn></item></query>"),
        QStringLiteral("<query xmlns='jabber:iq:search'><x xmlns='jabber:x:data' type='result'>"
                       "<reported><field var='jid' type='jid-single'/><field var='fn' label='Name'/></reported>"
                       "<item><field var='jid'><value>a@example.org</value></field><field var='fn'><value>A</value></field></item>"
                       "<item><field var='jid'><value>b@example.org</value></field><field var='fn'><value>B</value></field></item>"
                       "</x></query>"),
        QStringLiteral("<query xmlns='jabber:iq:search'><x xmlns='jabber:x:data' type='form'><title>Search</title>"
                       "<field type='hidden' var='FORM_TYPE'><value>jabber:iq:search</value></field>"
                       "<field type='text-single' var='user'/></x></query>")));

TEST(SearchQueryTest, AnEmptyQueryNamesItsNamespace) {
    EXPECT_EQ(canonicalXml(SearchQuery().toXml()), canonicalXml(u"<query xmlns='jabber:iq:search'/>"));
    // The tag joins namespace and local name, with the namespace in braces.
    EXPECT_EQ(SearchQuery::tag(), QStringLiteral("{jabber:iq:search}query"));
}

} // namespace
} // namespace vexal
