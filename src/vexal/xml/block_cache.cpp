#include "vexal/xml/block_cache.h"

namespace vexal {

// Opens the thread's lists with its first block and empties them when the
// thread ends.
class BlockCacheReaper {
public:
    BlockCacheReaper() { BlockCache::lists.state = BlockCache::State::Open; }
    ~BlockCacheReaper() {
        auto &lists = BlockCache::lists;
        lists.state = BlockCache::State::Closed;
        for (std::size_t index = 0; index < BlockCache::kSizes; ++index) {
            while (BlockCache::FreeBlock *block = lists.bySize[index].head) {
                lists.bySize[index].head = block->next;
                ::operator delete(block);
            }
            lists.bySize[index].count = 0;
        }
    }
    BlockCacheReaper(const BlockCacheReaper &) = delete;
    BlockCacheReaper &operator=(const BlockCacheReaper &) = delete;
};

namespace {

void openThreadLists() {
    static thread_local BlockCacheReaper reaper;
}

} // namespace

void *BlockCache::allocateAfresh(std::size_t bytes) {
    if (!kCaching || bytes == 0 || bytes > kLargestBlock)
        return ::operator new(bytes);
    if (lists.state == State::Unused)
        openThreadLists();
    // Rounded up, so that any block of the size class can serve any request
    // of it (blocks go back unsized, so the rounding needs no record).
    return ::operator new(roundedSize(sizeIndex(bytes)));
}

void BlockCache::release(void *block, std::size_t bytes) noexcept {
    if (!block)
        return;
    if (!kCaching || bytes == 0 || bytes > kLargestBlock) {
        ::operator delete(block);
        return;
    }
    if (lists.state == State::Unused) {
        // A block from another thread: this thread's lists open with it.
        openThreadLists();
        deallocate(block, bytes);
        return;
    }
    ::operator delete(block);
}

} // namespace vexal
