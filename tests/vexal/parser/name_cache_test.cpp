/*
 * Checks the cache that turns the parser's UTF-8 names and attribute values into QStrings, and the
 * pool that stores the names behind it. A lookup goes to the cache first, then to the pool, and
 * past the pool's bounds ends in a fresh conversion. Comparing character addresses tells a shared
 * name from an equal copy. Several tests reuse one buffer for different texts, because a cache
 * that recognises names by address must still notice changed contents. The pool is declared before
 * the caches and strings that use it, so it is destroyed last.
 */
#include "vexal/parser/name_cache.h"
#include "vexal/parser/name_pool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

using vexal::NameCache;
using vexal::NamePool;

TEST(NameCache, SharesInternedNamesAndStaysWithinItsBound) {
    // The bounds are met in turn: "message" and the Cyrillic name fill the cache's two places,
    // "body" is the pool's third and last name, and "thread" finds both full.
    NamePool pool({.maxNames = 3, .maxNameBytes = 16});
    NameCache cache(2, pool);
    const QString first = cache.get("message");
    const QString again = cache.get("message");
    EXPECT_EQ(again, "message");
    // Equal addresses prove that the characters are shared, which equal text would not.
    EXPECT_EQ(again.constData(), first.constData());
    EXPECT_EQ(cache.get("\xD0\xB8\xD0\xBC\xD1\x8F"), QString::fromUtf8("имя"));
    // Past the cache's own bound, names still come from the pool.
    const QString body = cache.get("body");
    EXPECT_EQ(body, "body");
    EXPECT_EQ(cache.get("body").constData(), body.constData());
    // Past the pool's bounds (too many names, a name too long) they convert afresh.
    const QString beyond = cache.get("thread");
    EXPECT_EQ(beyond, "thread");
    // The first result is still alive, so its storage cannot be reused and a different address
    // does mean a second conversion.
    EXPECT_NE(cache.get("thread").constData(), beyond.constData());
    // One byte past maxNameBytes.
    const std::string longName(17, 'n');
    EXPECT_EQ(cache.get(longName.c_str()), QString::fromStdString(longName));
}

TEST(NamePool, InternedNamesOutliveTheCacheAndBehaveAsOwnStrings) {
    NamePool pool({});
    QString kept;
    {
        NameCache cache(4, pool);
        kept = cache.get("urn:xmpp:sid:0");
    }
    // A fresh cache finds the same characters.
    NameCache other(4, pool);
    EXPECT_EQ(other.get("urn:xmpp:sid:0").constData(), kept.constData());
    // Changing a copy leaves the pool's name alone.
    QString changed = kept;
    // Appending makes the copy take storage of its own; writing in place would alter the name for
    // its other users.
    changed += u'!';
    changed[0] = u'U';
    EXPECT_EQ(changed, "Urn:xmpp:sid:0!");
    EXPECT_EQ(other.get("urn:xmpp:sid:0"), "urn:xmpp:sid:0");
    // Pooled characters end in a null, as code reading utf16() expects.
    EXPECT_EQ(kept.utf16()[kept.size()], u'\0');
}

TEST(NameCache, OnlyRepeatingAttributesAreMarkedForTheirValues) {
    NamePool pool({});
    NameCache names(64, pool);
    for (const char *name : {"to", "from", "type", "by", "xml:lang"}) {
        vexal::NameTraits traits;
        // The first lookup adds the name, so the traits are filled in on a miss as well.
        names.get(name, &traits);
        EXPECT_TRUE(traits.repeatsValue) << name;
        EXPECT_FALSE(traits.declaration) << name;
        // Found again, by text or by address, the traits are the same.
        EXPECT_TRUE(names.attributeName(name).traits.repeatsValue) << name;
        EXPECT_TRUE(names.attributeName(name).traits.repeatsValue) << name;
    }
    for (const char *name : {"id", "stamp", "queryid", "xmlns", "xmlns:stream"}) {
        const auto found = names.attributeName(name);
        EXPECT_FALSE(found.traits.repeatsValue) << name;
        // Of these names, the two starting with "xmlns" are declarations; the others are ordinary
        // attributes whose values are not expected to repeat.
        EXPECT_EQ(found.traits.declaration, std::string(name).starts_with("xmlns")) << name;
    }
}

TEST(NameCache, NamesAtAReusedAddressAreReadAfresh) {
    NamePool pool({});
    NameCache names(64, pool);
    // Around the length a slot holds itself, and past it.
    const std::string atRoom(35, 'r');
    const std::string pastRoom(36, 'r');
    char buffer[64] = "from";
    EXPECT_EQ(names.attributeName(buffer).text, "from");
    EXPECT_TRUE(names.attributeName(buffer).traits.repeatsValue);
    // The sequence puts an extension and a prefix of "from" after it, then lengths 34 to 37 in
    // mixed order, so a comparison that stops too early or too late returns the wrong name.
    for (const std::string &text : {std::string("id"), std::string("fromage"), std::string("fro"),
                                    std::string("from"), atRoom, pastRoom, std::string(34, 'r'), atRoom,
                                    pastRoom + 's', pastRoom}) {
        // The extra byte copies the terminator; without it a shorter name would run on into the
        // remains of the longer one.
        std::memcpy(buffer, text.c_str(), text.size() + 1);
        EXPECT_EQ(names.attributeName(buffer).text, QString::fromStdString(text)) << text;
    }
}

TEST(NameCache, KnowsWhereTheLocalNameStarts) {
    NamePool pool({});
    NameCache names(64, pool);
    // The first round adds the names and the second finds them, and both must report the same
    // offset.
    for (int round = 0; round < 2; ++round) {
        // The colon is at index 6, so the local name starts at 7; a name without a prefix starts
        // at 0.
        EXPECT_EQ(names.elementName("stream:features").localNameStart, 7);
        EXPECT_EQ(names.elementName("message").localNameStart, 0);
        EXPECT_EQ(names.attributeName("xml:lang").localNameStart, 4);
    }
    // A name the cache has no room for is measured on the spot.
    NameCache full(0, pool);
    const auto uncached = full.elementName("db:result");
    EXPECT_EQ(uncached.text, "db:result");
    EXPECT_EQ(uncached.localNameStart, 3);
    EXPECT_EQ(uncached.id, NameCache::kUncached);
}

TEST(NameCache, AttributeValuesAreTheTextGivenWhateverCameBefore) {
    NamePool pool({});
    NameCache names(64, pool);
    const auto message = names.elementName("message");
    const auto presence = names.elementName("presence");
    const auto type = names.attributeName("type");
    // 63 characters, which with the terminator still fits the buffer below.
    const std::string longAddress = "natasha.123@ostrel.chat/Conversations.x1Yz-" + std::string(20, 'q');
    // The same value again, values that begin or extend the last one, and
    // the same value for another element.
    char buffer[96];
    for (const std::string &value : {std::string("chat"), std::string("chat"), std::string("cha"), std::string("chatty"),
                                     std::string("chat"), std::string(""), longAddress, longAddress,
                                     longAddress.substr(0, 40), std::string("chat")}) {
        std::memcpy(buffer, value.c_str(), value.size() + 1);
        // The buffer's address is the same for each value, so a remembered value may be returned
        // only after its text has been compared.
        EXPECT_EQ(names.attributeValue(buffer, message.id, type.id), QString::fromStdString(value)) << value;
        EXPECT_EQ(names.attributeValue(buffer, presence.id, type.id), QString::fromStdString(value)) << value;
    }
    // An element without a place in the cache has no remembered values, yet the text must come out
    // right.
    EXPECT_EQ(names.attributeValue("error", NameCache::kUncached, type.id), "error");
}

TEST(NamePool, NamesReadBackWholeAcrossItsStorageBlocks) {
    NamePool pool({.maxNames = 5000, .maxNameBytes = 40000});
    std::vector<std::pair<std::string, QString>> interned;
    // A failed assertion leaves only this lambda, so the test goes on and checks the names that
    // were stored.
    const auto intern = [&](const std::string &text) {
        const auto name = pool.intern(text);
        ASSERT_TRUE(name);
        interned.emplace_back(text, name->name);
    };
    for (int i = 0; i < 3000; ++i)
        intern("name-" + std::to_string(i));
    intern(std::string(20000, 'l')); // larger than a block
    intern("after-the-large-one");
    // Reading back after the last insertion shows that adding blocks, including the oversized one,
    // did not move or overwrite earlier names.
    for (const auto &[text, name] : interned) {
        EXPECT_EQ(name, QString::fromStdString(text));
        EXPECT_EQ(name.utf16()[name.size()], u'\0');
    }
}
