#include "vexal/parser/name_cache.h"
#include "vexal/parser/name_pool.h"
#include "vexal/parser/value_cache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using vexal::NameCache;
using vexal::NamePool;
using vexal::ValueCache;

TEST(ValueCache, SharesRepeatedValuesAndStaysCorrectWhenSlotsAreReused) {
    ValueCache cache(16);
    const QString first = cache.get("me@ostrel.chat/desktop");
    const QString again = cache.get("me@ostrel.chat/desktop");
    EXPECT_EQ(again, "me@ostrel.chat/desktop");
    EXPECT_EQ(again.constData(), first.constData());
    // Values beyond ASCII are converted each time, and correctly.
    EXPECT_EQ(cache.get("\xD0\xB8\xD0\xBC\xD1\x8F@example.org"), QString::fromUtf8("имя@example.org"));
    EXPECT_EQ(cache.get("\xD0\xB8\xD0\xBC\xD1\x8F@example.org"), QString::fromUtf8("имя@example.org"));
    EXPECT_EQ(cache.get("caf\xC3\xA9"), QString::fromUtf8("café"));

    // Far more values than slots: each still reads back as itself, and a
    // string handed out earlier is not changed when its slot is taken.
    for (int i = 0; i < 200; ++i) {
        const std::string value = "contact." + std::to_string(i) + "@example.org";
        EXPECT_EQ(cache.get(value.c_str()), QString::fromStdString(value));
    }
    EXPECT_EQ(first, "me@ostrel.chat/desktop");
    EXPECT_EQ(cache.get("me@ostrel.chat/desktop"), "me@ostrel.chat/desktop");

    // Empty and very long values are converted as they come.
    EXPECT_TRUE(cache.get("").isEmpty());
    const std::string longValue(300, 'v');
    EXPECT_EQ(cache.get(longValue.c_str()), QString::fromStdString(longValue));

    // A changed copy leaves the kept value alone.
    QString changed = cache.get("chat");
    changed[0] = u'C';
    EXPECT_EQ(cache.get("chat"), "chat");
}

TEST(ValueCache, OnlyRepeatingAttributesAreMarkedForIt) {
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
