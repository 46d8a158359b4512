#include "vexal/parser/name_cache.h"
#include "vexal/parser/name_pool.h"

#include <gtest/gtest.h>

#include <string>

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
