#pragma once

#include <cstddef>
#include <new>

namespace vexal {

// Keeps the small blocks of freed element trees for the next tree on the same
// thread. A stream builds and drops a tree per stanza, each of a few dozen
// small blocks (elements, attribute and child lists) of the same few sizes:
// the general allocator's own per-thread cache holds only a handful of each
// size and sends the rest through its slower shared paths, while a list per
// size hands the same, still cached, memory back.
//
// Bounded: each size keeps at most `kKeptPerSize` blocks, the rest go back to
// the general allocator. A block may be freed on another thread than the one
// that took it; it then joins that thread's lists. Passes straight through
// under the address sanitizer, so reuse cannot hide a use after free.
class BlockCache {
public:
    static constexpr std::size_t kLargestBlock = 512;
    static constexpr std::size_t kKeptPerSize = 128;

    static void *allocate(std::size_t bytes);
    static void deallocate(void *block, std::size_t bytes) noexcept;
};

// A standard allocator over the block cache, for the containers of a tree.
template <typename T>
struct BlockAllocator {
    using value_type = T;

    BlockAllocator() noexcept = default;
    template <typename U>
    BlockAllocator(const BlockAllocator<U> &) noexcept {}

    T *allocate(std::size_t count) {
        if (count > std::size_t(-1) / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T *>(BlockCache::allocate(count * sizeof(T)));
    }
    void deallocate(T *block, std::size_t count) noexcept { BlockCache::deallocate(block, count * sizeof(T)); }

    template <typename U>
    bool operator==(const BlockAllocator<U> &) const noexcept {
        return true;
    }
};

} // namespace vexal
