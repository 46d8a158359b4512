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
    NamePool pool({.maxNames = 3, .maxNameBytes = 16});
    NameCache cache(2, pool);
    const QString first = cache.get("message");
    const QString again = cache.get("message");
    EXPECT_EQ(again, "message");
    EXPECT_EQ(again.constData(), first.constData());
    EXPECT_EQ(cache.get("\xD0\xB8\xD0\xBC\xD1\x8F"), QString::fromUtf8("имя"));
    // Past the cache's own bound, names still come from the pool.
    const QString body = cache.get("body");
    EXPECT_EQ(body, "body");
    EXPECT_EQ(cache.get("body").constData(), body.constData());
    // Past the pool's bounds (too many names, a name too long) they convert afresh.
    const QString beyond = cache.get("thread");
    EXPECT_EQ(beyond, "thread");
    EXPECT_NE(cache.get("thread").constData(), beyond.constData());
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
    changed += u'!';
    changed[0] = u'U';
    EXPECT_EQ(changed, "Urn:xmpp:sid:0!");
    EXPECT_EQ(other.get("urn:xmpp:sid:0"), "urn:xmpp:sid:0");
    EXPECT_EQ(kept.utf16()[kept.size()], u'\0');
}

TEST(NameCache, OnlyRepeatingAttributesAreMarkedForTheirValues) {
    NamePool pool({});
    NameCache names(64, pool);
    for (const char *name : {"to", "from", "type", "by", "xml:lang"}) {
        vexal::NameTraits traits;
        names.get(name, &traits);
        EXPECT_TRUE(traits.repeatsValue) << name;
        EXPECT_FALSE(traits.declaration) << name;
        // Found again, by text or by address, the traits are the same.
        traits = {};
        names.attributeName(name, traits);
        EXPECT_TRUE(traits.repeatsValue) << name;
        traits = {};
        names.attributeName(name, traits);
        EXPECT_TRUE(traits.repeatsValue) << name;
    }
    for (const char *name : {"id", "stamp", "queryid", "xmlns", "xmlns:stream"}) {
        vexal::NameTraits traits{.declaration = false, .repeatsValue = true};
        names.attributeName(name, traits);
        EXPECT_FALSE(traits.repeatsValue) << name;
        EXPECT_EQ(traits.declaration, std::string(name).starts_with("xmlns")) << name;
    }
}

TEST(NameCache, AttributeNamesAtAReusedAddressAreReadAfresh) {
    NamePool pool({});
    NameCache names(64, pool);
    char buffer[16] = "from";
    vexal::NameTraits traits;
    EXPECT_EQ(names.attributeName(buffer, traits), "from");
    EXPECT_TRUE(traits.repeatsValue);
    std::memcpy(buffer, "id\0", 3);
    EXPECT_EQ(names.attributeName(buffer, traits), "id");
    EXPECT_FALSE(traits.repeatsValue);
    std::memcpy(buffer, "fromage", 8);
    EXPECT_EQ(names.attributeName(buffer, traits), "fromage");
    std::memcpy(buffer, "fro", 4);
    EXPECT_EQ(names.attributeName(buffer, traits), "fro");
    std::memcpy(buffer, "from", 5);
    EXPECT_EQ(names.attributeName(buffer, traits), "from");
    EXPECT_TRUE(traits.repeatsValue);
}

TEST(NamePool, NamesReadBackWholeAcrossItsStorageBlocks) {
    NamePool pool({.maxNames = 5000, .maxNameBytes = 40000});
    std::vector<std::pair<std::string, QString>> interned;
    const auto intern = [&](const std::string &text) {
        const auto name = pool.intern(text);
        ASSERT_TRUE(name);
        interned.emplace_back(text, name->name);
    };
    for (int i = 0; i < 3000; ++i)
        intern("name-" + std::to_string(i));
    intern(std::string(20000, 'l')); // larger than a block
    intern("after-the-large-one");
    for (const auto &[text, name] : interned) {
        EXPECT_EQ(name, QString::fromStdString(text));
        EXPECT_EQ(name.utf16()[name.size()], u'\0');
    }
}
