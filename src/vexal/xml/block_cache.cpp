#include "vexal/xml/block_cache.h"

#include <array>

namespace vexal {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kCaching = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kCaching = false;
#else
constexpr bool kCaching = true;
#endif
#else
constexpr bool kCaching = true;
#endif

constexpr std::size_t kGranule = 16;
constexpr std::size_t kSizes = BlockCache::kLargestBlock / kGranule;

// A freed block holds the link to the next one.
struct FreeBlock {
    FreeBlock *next;
};

struct FreeList {
    FreeBlock *head = nullptr;
    std::size_t count = 0;
};

std::size_t sizeIndex(std::size_t bytes) { return (bytes + kGranule - 1) / kGranule - 1; }
std::size_t roundedSize(std::size_t index) { return (index + 1) * kGranule; }

class ThreadLists {
public:
    ThreadLists() { state() = State::Open; }
    ~ThreadLists() {
        // Blocks freed after this, by other objects of the thread being
        // destroyed, go straight back to the general allocator.
        state() = State::Closed;
        for (std::size_t index = 0; index < kSizes; ++index) {
            while (FreeBlock *block = lists_[index].head) {
                lists_[index].head = block->next;
                ::operator delete(block, roundedSize(index));
            }
        }
    }
    ThreadLists(const ThreadLists &) = delete;
    ThreadLists &operator=(const ThreadLists &) = delete;

    FreeList &list(std::size_t index) { return lists_[index]; }

    enum class State : unsigned char { Unused, Open, Closed };
    // Trivially destructible, so it stays readable while the lists are torn down.
    static State &state() {
        static thread_local State current = State::Unused;
        return current;
    }

private:
    std::array<FreeList, kSizes> lists_{};
};

ThreadLists &threadLists() {
    static thread_local ThreadLists lists;
    return lists;
}

} // namespace

void *BlockCache::allocate(std::size_t bytes) {
    if (!kCaching || bytes == 0 || bytes > kLargestBlock)
        return ::operator new(bytes);
    const std::size_t index = sizeIndex(bytes);
    if (ThreadLists::state() == ThreadLists::State::Closed)
        return ::operator new(roundedSize(index));
    FreeList &list = threadLists().list(index);
    if (FreeBlock *block = list.head) {
        list.head = block->next;
        --list.count;
        return block;
    }
    // Rounded up, so that any block of the size class can serve any request of it.
    return ::operator new(roundedSize(index));
}

void BlockCache::deallocate(void *block, std::size_t bytes) noexcept {
    if (!block)
        return;
    if (!kCaching || bytes == 0 || bytes > kLargestBlock) {
        ::operator delete(block, bytes);
        return;
    }
    const std::size_t index = sizeIndex(bytes);
    if (ThreadLists::state() == ThreadLists::State::Closed) {
        ::operator delete(block, roundedSize(index));
        return;
    }
    FreeList &list = threadLists().list(index);
    if (list.count >= kKeptPerSize) {
        ::operator delete(block, roundedSize(index));
        return;
    }
    list.head = new (block) FreeBlock{list.head};
    ++list.count;
}

} // namespace vexal
