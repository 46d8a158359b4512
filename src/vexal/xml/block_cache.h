#pragma once

#include <array>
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

    static void *allocate(std::size_t bytes) {
        if (kCaching && bytes - 1 < kLargestBlock && lists.state == State::Open) {
            FreeList &list = lists.bySize[sizeIndex(bytes)];
            if (FreeBlock *block = list.head) {
                list.head = block->next;
                --list.count;
                return block;
            }
        }
        return allocateAfresh(bytes);
    }

    static void deallocate(void *block, std::size_t bytes) noexcept {
        if (kCaching && block && bytes - 1 < kLargestBlock && lists.state == State::Open) {
            FreeList &list = lists.bySize[sizeIndex(bytes)];
            if (list.count < kKeptPerSize) {
                list.head = ::new (block) FreeBlock{list.head};
                ++list.count;
                return;
            }
        }
        release(block, bytes);
    }

private:
#if defined(__SANITIZE_ADDRESS__)
    static constexpr bool kCaching = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    static constexpr bool kCaching = false;
#else
    static constexpr bool kCaching = true;
#endif
#else
    static constexpr bool kCaching = true;
#endif

    static constexpr std::size_t kGranule = 16;
    static constexpr std::size_t kSizes = kLargestBlock / kGranule;

    // A freed block holds the link to the next one.
    struct FreeBlock {
        FreeBlock *next;
    };
    struct FreeList {
        FreeBlock *head;
        std::size_t count;
    };
    // Unused until the thread's first block; closed once the thread has
    // begun to end, when blocks go straight back to the general allocator.
    enum class State : unsigned char { Unused, Open, Closed };
    // Trivially destructible, so it stays readable while the thread's other
    // objects are destroyed; the lists are emptied by a separate object.
    struct ThreadLists {
        std::array<FreeList, kSizes> bySize;
        State state;
    };
    static inline thread_local ThreadLists lists{};
    friend class BlockCacheReaper;

    static std::size_t sizeIndex(std::size_t bytes) { return (bytes + kGranule - 1) / kGranule - 1; }
    static std::size_t roundedSize(std::size_t index) { return (index + 1) * kGranule; }

    static void *allocateAfresh(std::size_t bytes);
    static void release(void *block, std::size_t bytes) noexcept;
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
