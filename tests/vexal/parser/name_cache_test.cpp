#include "vexal/parser/name_cache.h"

#include <gtest/gtest.h>

using vexal::NameCache;

TEST(NameCache, SharesKnownNamesAndStopsGrowingAtItsBound) {
    NameCache cache(2);
    const QString first = cache.get("message");
    const QString again = cache.get("message");
    EXPECT_EQ(again, "message");
    EXPECT_TRUE(again.isSharedWith(first));
    EXPECT_EQ(cache.get("\xD0\xB8\xD0\xBC\xD1\x8F"), QString::fromUtf8("имя"));
    // Past the bound names still convert, they are just not kept.
    const QString beyond = cache.get("body");
    EXPECT_EQ(beyond, "body");
    EXPECT_FALSE(cache.get("body").isSharedWith(beyond));
}
