/*
 * Checks that BlockCache reuses blocks within a size class, that sizes outside the cached range
 * still work, and that XmlElement trees can be built on one thread and freed on another. The
 * threads share a plain vector without a lock, relying on each join to order their access.
 */
#include "vexal/xml/block_cache.h"
#include "vexal/xml/xml_element.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace vexal {
namespace {

#if !defined(__SANITIZE_ADDRESS__)
TEST(BlockCache, HandsAFreedBlockBackForAnyRequestOfItsSize) {
    void *first = BlockCache::allocate(40);
    BlockCache::deallocate(first, 40);
    // 40 and 48 bytes share a size class.
    void *second = BlockCache::allocate(48);
    EXPECT_EQ(second, first);
    BlockCache::deallocate(second, 48);
}
#endif

TEST(BlockCache, LargeAndEmptyRequestsGoToTheGeneralAllocator) {
    void *large = BlockCache::allocate(BlockCache::kLargestBlock + 1);
    ASSERT_NE(large, nullptr);
    BlockCache::deallocate(large, BlockCache::kLargestBlock + 1);
    void *empty = BlockCache::allocate(0);
    ASSERT_NE(empty, nullptr);
    BlockCache::deallocate(empty, 0);
}

// Trees may be dropped on another thread than the one that built them, and
// by objects a thread destroys after its own lists are gone.
struct DropsAtThreadExit {
    std::unique_ptr<XmlElement> element;
    ~DropsAtThreadExit() { element.reset(); }
};

TEST(BlockCache, TreesOutliveTheThreadThatBuiltThemAndDropAtThreadExit) {
    std::vector<std::unique_ptr<XmlElement>> built;
    std::thread builder([&] {
        for (int i = 0; i < int(BlockCache::kKeptPerSize) * 2; ++i) {
            auto element = std::make_unique<XmlElement>(QStringLiteral("message"));
            element->appendAttribute(QStringLiteral("id"), QString::number(i));
            element->appendChild(XmlElement(QStringLiteral("body"))).appendText(QStringLiteral("hi"));
            built.push_back(std::move(element));
        }
    });
    builder.join();
    ASSERT_EQ(built.size(), BlockCache::kKeptPerSize * 2);
    // Id 255 holds while kKeptPerSize is 128, as 128 * 2 elements take ids 0 to 255; changing the
    // constant means changing this string.
    EXPECT_EQ(built.back()->toString(), QStringLiteral("<message id=\"255\"><body>hi</body></message>"));

    std::thread dropper([&] {
        // Initialised before clear() frees anything on this thread. Thread-locals are destroyed in
        // reverse order of construction, so one first created by those frees is gone by the time
        // late drops its tree.
        static thread_local DropsAtThreadExit late;
        late.element = std::move(built.back());
        built.pop_back();
        built.clear();
    });
    dropper.join();
    EXPECT_TRUE(built.empty());
}

} // namespace
} // namespace vexal
