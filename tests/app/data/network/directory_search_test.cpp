/*
 * Checks how a user search finds the service that can answer it. ScriptedServers stands in for the
 * network: it answers each request from a table and records what was asked, so the tests check the
 * path as well as the results. The domain is asked first with classic fields; if it refuses, its
 * items are listed, each component is asked what it is, and the directory found is asked for its
 * fields and then searched. Further tests cover the parts alone: choosing the query field, filling
 * a form, choosing classic fields and reading answers.
 */
#include "data/network/directory_search.h"
#include "data/network/directory_search_answer.h"
#include "data/network/directory_search_request.h"

#include "run_task.h"
#include "xml_fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using ostrel::DirectorySearch;
using ostrel::DirectorySearchAnswer;
using ostrel::SearchResult;
using ostrel::testing::runTask;
using vexal::testing::parseXml;
namespace request = ostrel::directory_search_request;

namespace ostrel {
// googletest finds this by argument-dependent look-up, so it must stand in the namespace of
// SearchResult. Failed comparisons then show address and name instead of raw bytes.
void PrintTo(const SearchResult &result, std::ostream *out) {
    *out << result.jid.toStdString() << " (" << result.name.toStdString() << ")";
}
} // namespace ostrel

namespace {

// What a request asks, read from its text.
QString kindOf(const QString &xml) {
    // The order of the checks matters. Discovery requests are of type get as well, so they must be
    // recognised by namespace before the type is looked at. A submitted form also contains the
    // search query, so the form namespace is checked before the rest is taken as classic.
    if (xml.contains(u"disco#items"))
        return QStringLiteral("items");
    if (xml.contains(u"disco#info"))
        return QStringLiteral("info");
    if (xml.contains(u"type=\"get\""))
        return QStringLiteral("fields");
    if (xml.contains(u"jabber:x:data"))
        return QStringLiteral("form");
    return QStringLiteral("classic");
}

// The text is taken by value, so that it lives in the coroutine's frame. No text gives no element,
// which is how a time-out looks to the search.
QCoro::Task<std::optional<vexal::XmlElement>> answerWith(std::optional<QString> text) {
    if (!text)
        co_return std::nullopt;
    co_return parseXml(*text);
}

// Servers behind a table: answers by "addressee kind" ("example.org classic",
// "search.example.org fields"...); requests without an answer time out.
struct ScriptedServers {
    // Looked up anew for each request, so a test can change an answer between two searches.
    std::map<QString, QString> answers;
    std::vector<QString> asked;   // "addressee kind", in order
    std::vector<QString> requests; // the texts, in order

    // Captures this, so the servers must outlive the search that holds the sender.
    DirectorySearch::SendIq sender() {
        return [this](QString xml, QString id, QString to) {
            // A classic search sent to example.org gives the key "example.org classic". It is
            // recorded before the look-up, so requests that get no answer appear in the list too.
            const QString key = to + u' ' + kindOf(xml);
            asked.push_back(key);
            requests.push_back(xml);
            const auto found = answers.find(key);
            if (found == answers.end())
                return answerWith(std::nullopt);
            // A copy, because replace() changes the string in place and the table entry must keep
            // its placeholders for the next request. The answer gets the id of the request and the
            // address it was sent to.
            QString answer = found->second;
            return answerWith(answer.replace(QStringLiteral("%ID%"), id).replace(QStringLiteral("%FROM%"), to));
        };
    }
};

// A refusal, which is an answer and so differs from silence: after a refusal the search goes on
// elsewhere.
const QString kError = QStringLiteral(
    "<iq type='error' id='%ID%' from='%FROM%'><error type='cancel'>"
    "<service-unavailable xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/></error></iq>");
// Three items, two results. Alice's name loses its outer spaces, and fn wins over nick. The item
// with an empty address is dropped. Bob's address loses its resource, and his nickname serves as
// the name because there is no fn.
const QString kClassicItems = QStringLiteral(
    "<iq type='result' id='%ID%' from='%FROM%'><query xmlns='jabber:iq:search'>"
    "<item jid='alice@example.org'><fn> Alice A </fn><nick>al</nick></item>"
    "<item jid=''><fn>No address</fn></item>"
    "<item jid='bob@example.org/phone'><nickname>bobby</nickname></item>"
    "</query></iq>");
// Lists rooms, a node on the domain itself, and the directory. The item with a node is not asked
// for its info: the expected request lists hold just the other two.
const QString kItems = QStringLiteral(
    "<iq type='result' id='%ID%' from='%FROM%'><query xmlns='http://jabber.org/protocol/disco#items'>"
    "<item jid='rooms.example.org'/><item jid='example.org' node='announce'/>"
    "<item jid='search.example.org' name='Users'/></query></iq>");
const QString kItemsWithoutDirectory = QStringLiteral(
    "<iq type='result' id='%ID%' from='%FROM%'><query xmlns='http://jabber.org/protocol/disco#items'>"
    "<item jid='rooms.example.org'/></query></iq>");
// Neither a directory identity nor the search feature, so this component is passed over.
const QString kRoomsInfo = QStringLiteral(
    "<iq type='result' id='%ID%' from='%FROM%'><query xmlns='http://jabber.org/protocol/disco#info'>"
    "<identity category='conference' type='text'/><feature var='http://jabber.org/protocol/muc'/></query></iq>");
const QString kDirectoryInfo = QStringLiteral(
    "<iq type='result' id='%ID%' from='%FROM%'><query xmlns='http://jabber.org/protocol/disco#info'>"
    "<identity category='directory' type='user' name='User search'/><feature var='jabber:iq:search'/></query></iq>");
// The form of a directory that matches every filled field at once.
const QString kForm = QStringLiteral(
    "<iq type='result' id='%ID%' from='%FROM%'><query xmlns='jabber:iq:search'>"
    "<instructions>Use the form</instructions>"
    "<x xmlns='jabber:x:data' type='form'><title>Search users</title>"
    "<field type='hidden' var='FORM_TYPE'><value>jabber:iq:search</value></field>"
    "<field type='fixed'><value>Add * to match a part</value></field>"
    "<field type='text-single' var='fn' label='Full name'/>"
    "<field type='text-single' var='user' label='User'/>"
    "<field type='text-single' var='email' label='Email'/>"
    "</x></query></iq>");
// The same rules for results in a form: Carol is named by fn, the item without an address is
// dropped, and Dave's empty fn counts as none, so his name is put together from first and last as
// "Dave D".
const QString kResultForm = QStringLiteral(
    "<iq type='result' id='%ID%' from='%FROM%'><query xmlns='jabber:iq:search'>"
    "<x xmlns='jabber:x:data' type='result'><reported><field var='jid'/><field var='fn'/>"
    "<field var='first'/><field var='last'/></reported>"
    "<item><field var='jid'><value>carol@example.org</value></field><field var='fn'><value>Carol C</value></field></item>"
    "<item><field var='fn'><value>No address</value></field></item>"
    "<item><field var='jid'><value>dave@example.org</value></field><field var='fn'/>"
    "<field var='first'><value>Dave</value></field><field var='last'><value>D</value></field></item>"
    "</x></query></iq>");
// What a directory answers that only knows the classic fields.
const QString kClassicFields = QStringLiteral(
    "<iq type='result' id='%ID%' from='%FROM%'><query xmlns='jabber:iq:search'>"
    "<instructions>Fill in one or more fields</instructions><first/><last/><nick/><email/></query></iq>");
// Without fn the nick is the name, as for "erin". Fred's nick element is there but empty, so first
// and last give "Fred F".
const QString kVjudItems = QStringLiteral(
    "<iq type='result' id='%ID%' from='%FROM%'><query xmlns='jabber:iq:search'>"
    "<item jid='erin@example.org'><first>Erin</first><last>E</last><nick>erin</nick><email/></item>"
    "<item jid='fred@example.org'><first>Fred</first><last>F</last><nick/><email/></item>"
    "</query></iq>");

// A canned server set and what the search must make of it. The asked list is compared whole and in
// order, so an extra, missing or early request fails the case even when the results are right.
struct SearchCase {
    std::string name;
    std::map<QString, QString> answers;
    QList<SearchResult> expected;
    std::vector<QString> asked;
};

class DirectorySearchCases : public ::testing::TestWithParam<SearchCase> {};

TEST_P(DirectorySearchCases, FindsUsersWhereTheServerKeepsThem) {
    ScriptedServers servers{GetParam().answers};
    DirectorySearch search(servers.sender());
    EXPECT_EQ(runTask(search.search(QStringLiteral("example.org"), QStringLiteral("al"))), GetParam().expected);
    EXPECT_EQ(servers.asked, GetParam().asked);
}

// These keys have the form the sender builds, address, space and kind. They serve both as table
// keys and as the expected order of requests.
const QString kDomain = QStringLiteral("example.org classic");
const QString kDomainForm = QStringLiteral("example.org form");
const QString kDisco = QStringLiteral("example.org items");
const QString kRooms = QStringLiteral("rooms.example.org info");
const QString kDirectory = QStringLiteral("search.example.org info");
const QString kFields = QStringLiteral("search.example.org fields");
const QString kSubmit = QStringLiteral("search.example.org form");
const QString kClassic = QStringLiteral("search.example.org classic");

// Refusal and silence part ways here. A domain that refuses is asked for its items, but one that
// does not answer ends the search after one request. A silent component is merely skipped: without
// an answer from rooms, the directory behind it is still found. An empty result is an answer too,
// so a domain that finds nobody causes no further search. A form in answer to the first request is
// filled in and sent back to the same address.
INSTANTIATE_TEST_SUITE_P(
    Answers, DirectorySearchCases,
    ::testing::Values(
        SearchCase{"TheDomainAnswersClassicItems",
                   {{kDomain, kClassicItems}},
                   {{QStringLiteral("alice@example.org"), QStringLiteral("Alice A")},
                    {QStringLiteral("bob@example.org"), QStringLiteral("bobby")}},
                   {kDomain}},
        SearchCase{"TheDomainFindsNobody",
                   {{kDomain, QStringLiteral("<iq type='result' id='%ID%'><query xmlns='jabber:iq:search'/></iq>")}},
                   {},
                   {kDomain}},
        SearchCase{"TheDomainAnswersWithAFormAndGetsItFilled",
                   {{kDomain, kForm}, {kDomainForm, kResultForm}},
                   {{QStringLiteral("carol@example.org"), QStringLiteral("Carol C")},
                    {QStringLiteral("dave@example.org"), QStringLiteral("Dave D")}},
                   {kDomain, kDomainForm}},
        SearchCase{"TheDomainRefusesAndTheDirectoryComponentTakesAForm",
                   {{kDomain, kError}, {kDisco, kItems}, {kRooms, kRoomsInfo}, {kDirectory, kDirectoryInfo},
                    {kFields, kForm}, {kSubmit, kResultForm}},
                   {{QStringLiteral("carol@example.org"), QStringLiteral("Carol C")},
                    {QStringLiteral("dave@example.org"), QStringLiteral("Dave D")}},
                   {kDomain, kDisco, kRooms, kDirectory, kFields, kSubmit}},
        SearchCase{"TheDomainRefusesAndTheDirectoryComponentTakesClassicFields",
                   {{kDomain, kError}, {kDisco, kItems}, {kRooms, kRoomsInfo}, {kDirectory, kDirectoryInfo},
                    {kFields, kClassicFields}, {kClassic, kVjudItems}},
                   {{QStringLiteral("erin@example.org"), QStringLiteral("erin")},
                    {QStringLiteral("fred@example.org"), QStringLiteral("Fred F")}},
                   {kDomain, kDisco, kRooms, kDirectory, kFields, kClassic}},
        SearchCase{"AComponentThatDoesNotAnswerDiscoveryIsPassedOver",
                   {{kDomain, kError}, {kDisco, kItems}, {kDirectory, kDirectoryInfo}, {kFields, kClassicFields},
                    {kClassic, kVjudItems}},
                   {{QStringLiteral("erin@example.org"), QStringLiteral("erin")},
                    {QStringLiteral("fred@example.org"), QStringLiteral("Fred F")}},
                   {kDomain, kDisco, kRooms, kDirectory, kFields, kClassic}},
        SearchCase{"TheDomainRefusesAndListsNoDirectory",
                   {{kDomain, kError}, {kDisco, kItemsWithoutDirectory}, {kRooms, kRoomsInfo}},
                   {},
                   {kDomain, kDisco, kRooms}},
        SearchCase{"TheDomainRefusesDiscoveryToo",
                   {{kDomain, kError}, {kDisco, kError}},
                   {},
                   {kDomain, kDisco}},
        SearchCase{"TheDirectoryRefusesTheSearch",
                   {{kDomain, kError}, {kDisco, kItems}, {kRooms, kRoomsInfo}, {kDirectory, kDirectoryInfo},
                    {kFields, kError}},
                   {},
                   {kDomain, kDisco, kRooms, kDirectory, kFields}},
        SearchCase{"ADomainThatDoesNotAnswerIsNotSearchedFurther", {}, {}, {kDomain}}),
    [](const ::testing::TestParamInfo<SearchCase> &info) { return info.param.name; });

TEST(DirectorySearchTest, TheDirectoryFoundIsAskedDirectlyUntilItRefuses) {
    ScriptedServers servers{{{kDomain, kError}, {kDisco, kItems}, {kRooms, kRoomsInfo}, {kDirectory, kDirectoryInfo},
                             {kFields, kClassicFields}, {kClassic, kVjudItems}}};
    DirectorySearch search(servers.sender());
    // The first search goes the whole way and leaves the directory's address with the search
    // object.
    runTask(search.search(QStringLiteral("example.org"), QStringLiteral("er")));
    servers.asked.clear();
    EXPECT_EQ(runTask(search.search(QStringLiteral("example.org"), QStringLiteral("er"))).size(), 2);
    // Two requests instead of six: the domain and discovery are left out because the directory is
    // known.
    EXPECT_EQ(servers.asked, (std::vector<QString>{kFields, kClassic}));

    // The directory went away: refused once, then looked for again.
    servers.answers[kFields] = kError;
    servers.asked.clear();
    // The search in which the known directory refuses comes back empty; it does not start over
    // within the same call.
    EXPECT_TRUE(runTask(search.search(QStringLiteral("example.org"), QStringLiteral("er"))).isEmpty());
    servers.answers[kFields] = kClassicFields;
    EXPECT_EQ(runTask(search.search(QStringLiteral("example.org"), QStringLiteral("er"))).size(), 2);
    // The first kFields is the refused request. The six after it belong to the next search, which
    // begins at the domain again because the refusal made the search forget the directory.
    EXPECT_EQ(servers.asked, (std::vector<QString>{kFields, kDomain, kDisco, kRooms, kDirectory, kFields, kClassic}));
}

TEST(DirectorySearchTest, TheQueryGoesIntoOneFieldAndTheFormsOtherValuesStay) {
    // rooms has no answer in this table, so it times out and is skipped on the way to the
    // directory.
    ScriptedServers servers{{{kDomain, kError}, {kDisco, kItems}, {kDirectory, kDirectoryInfo}, {kFields, kForm},
                             {kSubmit, kResultForm}}};
    DirectorySearch search(servers.sender());
    // The < must be escaped in the request; put in raw, it would break the XML.
    runTask(search.search(QStringLiteral("example.org"), QStringLiteral("a<b")));
    // The submission is the last request of a search that ends in a form.
    const QString submitted = servers.requests.back();
    const auto element = parseXml(submitted);
    EXPECT_EQ(element.attribute(u"type"), QStringLiteral("set"));
    EXPECT_EQ(element.attribute(u"to"), QStringLiteral("search.example.org"));
    // The form offers fn, user and email, but only user is filled: a directory that wants all
    // filled fields to match would find nobody if the query stood in each. FORM_TYPE keeps its
    // value, while the fixed text and the fields left empty are not sent. The canonical form keeps
    // differences in quoting and the like out of the comparison.
    EXPECT_EQ(vexal::testing::canonicalXml(*element.firstChild(u"query")),
              vexal::testing::canonicalXml(
                  u"<query xmlns='jabber:iq:search'><x xmlns='jabber:x:data' type='submit'>"
                  u"<field var='FORM_TYPE'><value>jabber:iq:search</value></field>"
                  u"<field var='user'><value>a&lt;b</value></field></x></query>"));
    // The domain is asked the classic way first.
    EXPECT_EQ(vexal::testing::canonicalXml(*parseXml(servers.requests.front()).firstChild(u"query")),
              vexal::testing::canonicalXml(
                  u"<query xmlns='jabber:iq:search'><nick>a&lt;b</nick><email>a&lt;b</email></query>"));
}

// fields holds the inner XML of a form, and no expected name means that the form has no field to
// type into.
struct FieldCase {
    std::string name;
    QString fields;
    std::optional<QString> expected;
};

class QueryFieldCases : public ::testing::TestWithParam<FieldCase> {};

TEST_P(QueryFieldCases, PicksTheFieldAPersonWouldTypeInto) {
    // The fields are wrapped and parsed as a real form, so the types and names go through the same
    // reader as a server's form.
    const auto form = vexal::Form::fromXml(
        parseXml(QStringLiteral("<x xmlns='jabber:x:data' type='form'>") + GetParam().fields + QStringLiteral("</x>")));
    EXPECT_EQ(request::queryFieldOf(form), GetParam().expected);
}

// Only text fields qualify, and one without a type counts as text. Among them a well-known name
// goes by its rank, not by its place: of fn, first, user and nick, the third is chosen, and Name
// wins over an earlier Email. Names are compared without case but returned as the form spells
// them. A text field with an unknown name is the last resort, so a list called user gives way to a
// text field called q.
INSTANTIATE_TEST_SUITE_P(
    Forms, QueryFieldCases,
    ::testing::Values(
        FieldCase{"ASearchBoxWithCheckBoxes",
                  QStringLiteral("<field type='text-single' var='search'/><field type='boolean' var='Username'>"
                                 "<value>1</value></field><field type='boolean' var='Name'><value>1</value></field>"),
                  QStringLiteral("search")},
        FieldCase{"UserBeforeNames",
                  QStringLiteral("<field var='fn'/><field var='first'/><field var='user'/><field var='nick'/>"),
                  QStringLiteral("user")},
        FieldCase{"NamesCompareWithoutCase", QStringLiteral("<field var='Email'/><field var='Name'/>"),
                  QStringLiteral("Name")},
        FieldCase{"AnUnknownTextField", QStringLiteral("<field type='text-single' var='q'/>"), QStringLiteral("q")},
        FieldCase{"AWellKnownNameThatIsNoTextField",
                  QStringLiteral("<field type='list-single' var='user'/><field type='text-single' var='q'/>"),
                  QStringLiteral("q")},
        FieldCase{"NoTextField",
                  QStringLiteral("<field type='hidden' var='FORM_TYPE'><value>jabber:iq:search</value></field>"
                                 "<field type='boolean' var='nick'/>"),
                  std::nullopt}),
    [](const ::testing::TestParamInfo<FieldCase> &info) { return info.param.name; });

TEST(DirectorySearchRequestTest, ASubmittedFormKeepsTheOfferedValuesAndItsOwnFormType) {
    const auto form = vexal::Form::fromXml(parseXml(
        u"<x xmlns='jabber:x:data' type='form'><field type='hidden' var='FORM_TYPE'><value>urn:example:search</value></field>"
        u"<field type='text-single' var='search'><value>old</value></field>"
        u"<field type='boolean' var='Username'><value>1</value></field><field type='boolean' var='Email'/></x>"));
    // The query replaces "old" in the search field. Username keeps its offered value 1, Email has
    // no value and is left out, and FORM_TYPE stays the form's own instead of becoming the usual
    // search namespace.
    const auto filled = request::filledForm(form, QStringLiteral("ann"));
    ASSERT_TRUE(filled);
    EXPECT_EQ(vexal::testing::canonicalXml(filled->toXml()),
              vexal::testing::canonicalXml(
                  u"<x xmlns='jabber:x:data' type='submit'><field var='FORM_TYPE'><value>urn:example:search</value></field>"
                  u"<field var='search'><value>ann</value></field><field var='Username'><value>1</value></field></x>"));
    // A form without fields has no place for the query, so there is no filled form to send.
    EXPECT_FALSE(request::filledForm(vexal::Form(vexal::FormType::form), QStringLiteral("ann")));
}

TEST(DirectorySearchRequestTest, ClassicFieldsFollowWhatTheDirectoryOffers) {
    // With no list of offered fields, as on the first request to a domain, nick and email are
    // used. Otherwise it is those of the two that are offered: first and email give just email.
    // With neither on offer, first is used even if last is listed before it.
    EXPECT_EQ(request::classicFieldsFor({}), (QStringList{QStringLiteral("nick"), QStringLiteral("email")}));
    EXPECT_EQ(request::classicFieldsFor({QStringLiteral("first"), QStringLiteral("last"), QStringLiteral("nick"),
                                         QStringLiteral("email")}),
              (QStringList{QStringLiteral("nick"), QStringLiteral("email")}));
    EXPECT_EQ(request::classicFieldsFor({QStringLiteral("first"), QStringLiteral("email")}),
              (QStringList{QStringLiteral("email")}));
    EXPECT_EQ(request::classicFieldsFor({QStringLiteral("last"), QStringLiteral("first")}),
              (QStringList{QStringLiteral("first")}));
}

TEST(DirectorySearchAnswerTest, ReadsRefusalsFieldsFormsAndMixedResults) {
    // replace() changes its string, so it works on a copy of the constant. The other answers are
    // parsed with their placeholders still in, which are plain attribute text to the parser.
    EXPECT_TRUE(DirectorySearchAnswer::fromXml(parseXml(QString(kError).replace(QStringLiteral("%ID%"), QStringLiteral("1")))).refused);
    const auto fields = DirectorySearchAnswer::fromXml(parseXml(kClassicFields));
    EXPECT_FALSE(fields.refused);
    // Field names come in document order, and the instructions element is not counted as one.
    EXPECT_EQ(fields.fields, (QStringList{QStringLiteral("first"), QStringLiteral("last"), QStringLiteral("nick"),
                                          QStringLiteral("email")}));
    EXPECT_FALSE(fields.form);
    const auto form = DirectorySearchAnswer::fromXml(parseXml(kForm));
    ASSERT_TRUE(form.form);
    // All five are kept when reading, the hidden FORM_TYPE and the fixed text besides fn, user and
    // email. Leaving out what does not belong in a submission happens when the form is filled.
    EXPECT_EQ(form.form->fields.size(), 5u);
    // Beside the form there are just instructions, so no classic fields are reported.
    EXPECT_TRUE(form.fields.isEmpty());
    // A server may send both kinds of result; both are read, in document order.
    const auto mixed = DirectorySearchAnswer::fromXml(parseXml(
        u"<iq type='result'><query xmlns='jabber:iq:search'><item jid='a@example.org'/>"
        u"<x xmlns='jabber:x:data' type='result'><item><field var='JID'><value>b@example.org/r</value></field>"
        u"<field var='Name'><value> Bee </value></field></item></x></query></iq>"));
    // The item without a name gets an empty one. In the form the names JID and Name match in spite
    // of their case, the address loses its resource, and " Bee " loses its spaces.
    EXPECT_EQ(mixed.results, (QList<SearchResult>{{QStringLiteral("a@example.org"), QString()},
                                                  {QStringLiteral("b@example.org"), QStringLiteral("Bee")}}));
}

} // namespace
