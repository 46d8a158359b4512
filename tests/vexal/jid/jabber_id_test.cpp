/*
 * Checks how JabberID splits an address into node, domain and resource, and how it rebuilds the
 * bare and full forms. The constructor also prepares and validates each part, while unvalidated()
 * only splits and keeps the text as it came. Tables of cases feed the parameterised tests:
 * accepted input, refused input with its exact message, and input that is split only. The closing
 * tests cover repeated and changed strings, decoded separators, comparison and hashing.
 */
#include "vexal/jid/jabber_id.h"
#include "vexal/jid/jabber_id_exception.h"

#include <gtest/gtest.h>

#include <QSet>

#include <unordered_set>

using vexal::JabberID;
using vexal::JabberIDException;

namespace {

// An input and the parts expected after preparation; an empty string means that the part is
// absent.
struct ValidCase {
    QString input;
    QString node;
    QString domain;
    QString resource;
};

// GoogleTest finds this by argument type and prints the address; without it a failing case would
// show up as raw bytes.
void PrintTo(const ValidCase &c, std::ostream *os) { *os << c.input.toStdString(); }

class ValidJabberID : public ::testing::TestWithParam<ValidCase> {};

TEST_P(ValidJabberID, SplitsPreparesAndRebuilds) {
    const auto &c = GetParam();
    const JabberID jid(c.input);
    EXPECT_EQ(jid.node(), c.node);
    EXPECT_EQ(jid.domain(), c.domain);
    EXPECT_EQ(jid.resource(), c.resource);
    // Without a node there is no @ either, and without a resource no slash, so an absent part
    // leaves no stray separator.
    const QString bare = c.node.isEmpty() ? c.domain : c.node + "@" + c.domain;
    EXPECT_EQ(jid.bare(), bare);
    EXPECT_EQ(jid.full(), c.resource.isEmpty() ? bare : bare + "/" + c.resource);
    EXPECT_EQ(jid.toString(), jid.full());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ValidJabberID,
    ::testing::Values(
        ValidCase{"User@Example.COM/Home", "user", "Example.COM", "Home"},
        ValidCase{"example.com", "", "example.com", ""},
        ValidCase{"alice@example.com", "alice", "example.com", ""},
        ValidCase{"example.com/desk", "", "example.com", "desk"},
        ValidCase{"a@b.c/x/y@z", "a", "b.c", "x/y@z"},
        ValidCase{"alice@example.com.", "alice", "example.com", ""},
        ValidCase{"alice@192.168.0.1", "alice", "192.168.0.1", ""},
        ValidCase{"alice@[2001:db8::1]/r", "alice", "[2001:db8::1]", "r"},
        ValidCase{"alice@ex%61mple.com", "alice", "example.com", ""},
        ValidCase{"STRASSE\u00DF@x.org", "strassess", "x.org", ""},
        ValidCase{"\u0410\u043B\u0438\u0441\u0430@\u043F\u0440\u0438\u043C\u0435\u0440.\u0440\u0444/\u0414\u043E\u043C",
                  "\u0430\u043B\u0438\u0441\u0430", "\u043F\u0440\u0438\u043C\u0435\u0440.\u0440\u0444",
                  "\u0414\u043E\u043C"},
        ValidCase{"so\u00ADft@x.org", "soft", "x.org", ""},
        ValidCase{QString(1023, 'a') + "@x.org", QString(1023, 'a'), "x.org", ""}));

// An input and the exact message it must be refused with.
struct InvalidCase {
    QString input;
    QString message;
};

// Some inputs run to over a thousand characters, so only the first 40 are printed.
void PrintTo(const InvalidCase &c, std::ostream *os) { *os << c.input.left(40).toStdString(); }

class InvalidJabberID : public ::testing::TestWithParam<InvalidCase> {};

TEST_P(InvalidJabberID, ThrowsWithTheReason) {
    const auto &c = GetParam();
    try {
        JabberID jid(c.input);
        // Reached only if the constructor accepted the input; the output then shows what it was
        // read as.
        FAIL() << "accepted " << jid.full().toStdString();
    } catch (const JabberIDException &e) {
        EXPECT_EQ(e.message(), c.message);
        // what() puts a fixed prefix before the reason, while message() gives the reason alone.
        EXPECT_EQ(QString::fromUtf8(e.what()), "Vexal Exception: " + c.message);
    }
}

// The messages show the order of the steps. The trailing dot goes first, so "alice@." leaves an
// empty domain; then escapes are decoded, so %3A is reported as a colon. Lengths count in UTF-8
// bytes: 600 Cyrillic letters take 1200 bytes and exceed the limit of 1023. A lone soft hyphen is
// mapped to nothing, which leaves 0 bytes. U+0221 and the emoji are refused because stringprep
// rests on Unicode 3.2, where both are unassigned.
INSTANTIATE_TEST_SUITE_P(
    Cases, InvalidJabberID,
    ::testing::Values(
        InvalidCase{"", "JID could not be parsed"},
        InvalidCase{"a@b@c", "JID could not be parsed"},
        InvalidCase{"@example.com", "JID could not be parsed"},
        InvalidCase{"alice@", "JID could not be parsed"},
        InvalidCase{"alice@example.com/", "JID could not be parsed"},
        InvalidCase{"al:ice@example.com", "JID could not be parsed"},
        InvalidCase{"alice@example.com/line\nbreak", "JID could not be parsed"},
        InvalidCase{"alice@example.com/trailing\n", "JID could not be parsed"},
        InvalidCase{"alice@" + QString(1024, 'd'), "JID could not be parsed"},
        InvalidCase{"alice@example..com", "Domain containing too many dots: example..com"},
        InvalidCase{"alice@.", "Domain containing too many dots: "},
        InvalidCase{"alice@-example.com", "Domain starting or ending with -: -example.com"},
        InvalidCase{"alice@example-.com", "Domain starting or ending with -: example-.com"},
        InvalidCase{"alice@example.com:5222", "Domain containing a port: example.com:5222"},
        InvalidCase{"alice@ex%3Aample.com", "Domain containing a port: ex:ample.com"},
        InvalidCase{"alice@bad%zzescape.com.", "idna validation failed: bad%zzescape.com"},
        InvalidCase{"alice@truncated%4", "idna validation failed: truncated%4"},
        InvalidCase{"alice@bad%FFutf8", "idna validation failed: bad%FFutf8"},
        InvalidCase{"\u00AD@example.com", "Localpart must not be 0 bytes"},
        InvalidCase{"tab\t@example.com", "Nodeprep failed"},
        InvalidCase{"sp ace@example.com", "Nodeprep failed"},
        InvalidCase{"\u0221@example.com", "Nodeprep failed"},
        InvalidCase{QString(600, QChar(0x0430)) + "@example.com", "Localpart must be less than 1024 bytes"},
        InvalidCase{"alice@example.com/with\ttab", "Resouceprep failed"},
        InvalidCase{"alice@example.com/emoji\U0001F600", "Resouceprep failed"},
        InvalidCase{"alice@example.com/\u00AD", "Resource must not be 0 bytes"},
        InvalidCase{"alice@example.com/" + QString(600, QChar(0x0430)), "Resource must be less than 1024 bytes"},
        // Validation runs localpart, domain, resource: the first failure wins.
        InvalidCase{"tab\t@example..com/\t", "Nodeprep failed"},
        InvalidCase{"alice@example..com/\t", "Domain containing too many dots: example..com"}));

// Lists the bare form too, since here it must keep the spelling of the input.
struct UnvalidatedCase {
    QString input;
    QString node;
    QString domain;
    QString resource;
    QString bare;
};

void PrintTo(const UnvalidatedCase &c, std::ostream *os) { *os << c.input.toStdString(); }

class UnvalidatedJabberID : public ::testing::TestWithParam<UnvalidatedCase> {};

TEST_P(UnvalidatedJabberID, SplitsWithoutPreparingAndKeepsTheText) {
    const auto &c = GetParam();
    const JabberID jid = JabberID::unvalidated(c.input);
    EXPECT_EQ(jid.node(), c.node);
    EXPECT_EQ(jid.domain(), c.domain);
    EXPECT_EQ(jid.resource(), c.resource);
    EXPECT_EQ(jid.bare(), c.bare);
    // Nothing is prepared, so the full form is the input, character for character.
    EXPECT_EQ(jid.full(), c.input);
}

// Capitals in the node survive, and so does a tab that the validating constructor refuses with
// "Nodeprep failed".
INSTANTIATE_TEST_SUITE_P(
    Cases, UnvalidatedJabberID,
    ::testing::Values(UnvalidatedCase{"Alice@Example.COM/Desk", "Alice", "Example.COM", "Desk", "Alice@Example.COM"},
                      UnvalidatedCase{"example.com", "", "example.com", "", "example.com"},
                      UnvalidatedCase{"example.com/desk", "", "example.com", "desk", "example.com"},
                      UnvalidatedCase{"a@b.c/x/y@z", "a", "b.c", "x/y@z", "a@b.c"},
                      UnvalidatedCase{"tab\t@x.org", "tab\t", "x.org", "", "tab\t@x.org"}));

// Leaving out validation does not mean accepting anything: text without a clear split still
// throws.
TEST(JabberID, UnvalidatedRefusesWhatCannotBeSplit) {
    for (const QString text : {"", "a@b@c", "@example.com", "alice@", "alice@example.com/", "al:ice@x.org"})
        EXPECT_THROW(JabberID::unvalidated(text), JabberIDException) << text.toStdString();
}

TEST(JabberID, UnvalidatedSplitsASharedStringAgainCorrectlyAfterItsOwnerChangesIt) {
    // Repeated addresses are split once and remembered by their characters;
    // a string changed in place afterwards must not reuse the old bounds.
    QString text = QStringLiteral("alice@example.com/phone");
    const JabberID first = JabberID::unvalidated(text);
    const JabberID again = JabberID::unvalidated(text);
    EXPECT_EQ(again.resource(), "phone");
    EXPECT_EQ(again, first);
    // The two edits change both content and length. The resource shrinks from five characters to
    // one, so the old bounds would reach past the end of the new text.
    text[0] = u'b';
    text.replace(QStringLiteral("phone"), QStringLiteral("p"));
    const JabberID changed = JabberID::unvalidated(text);
    EXPECT_EQ(changed.node(), "blice");
    EXPECT_EQ(changed.resource(), "p");
    // This address has no node at all, so a remembered position of the @ would cut the domain
    // apart.
    text = QStringLiteral("example.org");
    EXPECT_EQ(JabberID::unvalidated(text).node(), "");
    EXPECT_EQ(JabberID::unvalidated(text).domain(), "example.org");
    // Runs many different addresses through the memory of earlier splits, each asked for twice in
    // a row: neither the first nor the repeated answer may come from another address.
    for (int i = 0; i < 600; ++i) {
        const QString address = QStringLiteral("u%1@d%1.org/r%1").arg(i);
        const JabberID jid = JabberID::unvalidated(address);
        ASSERT_EQ(jid.node(), QStringLiteral("u%1").arg(i));
        ASSERT_EQ(jid.domain(), QStringLiteral("d%1.org").arg(i));
        ASSERT_EQ(JabberID::unvalidated(address).resource(), QStringLiteral("r%1").arg(i));
    }
    // The first address is unaffected by the later edits of the string it was made from.
    EXPECT_EQ(first.bare(), "alice@example.com");
}

TEST(JabberID, PartsFollowThePreparedTextEvenWhenTheDomainDecodesToAnAtSign) {
    // The input holds one real @; the second appears only when %40 is decoded, after the split.
    // Searching the finished text for an @ again could put the border in the wrong place.
    const JabberID jid("Alice@ex%40ample.com/r/s");
    EXPECT_EQ(jid.node(), "alice");
    EXPECT_EQ(jid.domain(), "ex@ample.com");
    EXPECT_EQ(jid.resource(), "r/s");
    EXPECT_EQ(jid.bare(), "alice@ex@ample.com");
    EXPECT_EQ(jid.full(), "alice@ex@ample.com/r/s");
    // Here the only @ comes from decoding, so it belongs to the domain and the node stays empty.
    const JabberID domainOnly("ex%40ample.com");
    EXPECT_EQ(domainOnly.node(), "");
    EXPECT_EQ(domainOnly.domain(), "ex@ample.com");
    // Same text, other parts: not the same address.
    EXPECT_NE(JabberID::unvalidated("ex@ample.com"), domainOnly);
    // How an address was made does not matter: if preparation changes nothing, both ways give
    // equal objects.
    EXPECT_EQ(JabberID::unvalidated("alice@example.com/r"), JabberID("alice@example.com/r"));
}

TEST(JabberID, ComparesAndHashesByAllParts) {
    // The node is lowercased, so this equals the next address. The other two differ only in the
    // case of resource or domain, which is kept and so counts.
    const JabberID a("Alice@example.com/Phone");
    const JabberID same("alice@example.com/Phone");
    const JabberID otherResource("alice@example.com/phone");
    const JabberID otherDomainCase("alice@Example.com/Phone");
    EXPECT_EQ(a, same);
    EXPECT_NE(a, otherResource);
    EXPECT_NE(a, otherDomainCase);
    // Equal addresses must hash alike, or a hash container would hold both.
    EXPECT_EQ(qHash(a), qHash(same));
    // Three addresses go in and two remain. This set uses std::hash and the QSet below uses qHash,
    // so both hash functions are tried.
    const std::unordered_set<JabberID> set{a, same, otherResource};
    EXPECT_EQ(set.size(), 2u);
    EXPECT_EQ(QSet<JabberID>({a, same}).size(), 1);
}

} // namespace
