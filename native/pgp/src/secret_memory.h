#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ostrel::pgp {

// Overwrites memory in a way the compiler may not optimise away.
void wipe(void *data, std::size_t size) noexcept;

// Zeroes every block before handing it back, so secrets do not linger in freed heap.
template <typename T> struct WipingAllocator {
    using value_type = T;

    WipingAllocator() noexcept = default;
    template <typename U> WipingAllocator(const WipingAllocator<U> &) noexcept {}

    T *allocate(std::size_t count) { return std::allocator<T>{}.allocate(count); }
    void deallocate(T *block, std::size_t count) noexcept {
        wipe(block, count * sizeof(T));
        std::allocator<T>{}.deallocate(block, count);
    }

    template <typename U> bool operator==(const WipingAllocator<U> &) const noexcept { return true; }
};

using SecretBytes = std::vector<std::uint8_t, WipingAllocator<std::uint8_t>>;
using WipedString = std::basic_string<char, std::char_traits<char>, WipingAllocator<char>>;

// A string for secrets: its heap block is wiped by the allocator and its
// in-object buffer (short strings) by the destructor.
class SecretString : public WipedString {
public:
    using WipedString::WipedString;
    SecretString(const WipedString &other) : WipedString(other) {}
    SecretString(WipedString &&other) noexcept : WipedString(std::move(other)) {}
    SecretString(const SecretString &) = default;
    SecretString(SecretString &&) noexcept = default;
    SecretString &operator=(const SecretString &) = default;
    SecretString &operator=(SecretString &&) noexcept = default;
    ~SecretString() { wipe(data(), capacity()); }
};

} // namespace ostrel::pgp
