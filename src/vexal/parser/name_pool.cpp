/*
 * Stores each distinct UTF-8 text once as UTF-16 and once as bytes, and gives later calls the same
 * pointers. intern() looks in the map under the mutex and, for a new name, writes both stores
 * before adding the entry. Nothing is ever removed, which keeps handed-out characters valid for
 * the pool's life.
 */
#include "vexal/parser/name_pool.h"

#include <algorithm>
#include <new>

namespace vexal {

NamePool::NamePool(Limits limits) : limits_(limits) {}

NamePool &NamePool::process() {
    // Built in place and never destroyed: names handed out may sit in
    // objects that static destructors release after this would have gone.
    alignas(NamePool) static unsigned char storage[sizeof(NamePool)];
    static NamePool *const pool = ::new (storage) NamePool(Limits{});
    return *pool;
}

std::optional<NamePool::Interned> NamePool::intern(std::string_view utf8) {
    if (utf8.size() > limits_.maxNameBytes)
        return std::nullopt;
    const std::lock_guard lock(mutex_);
    auto found = names_.find(std::string(utf8));
    if (found == names_.end()) {
        // A full pool still answers for names it knows; only new ones are declined.
        if (names_.size() >= limits_.maxNames)
            return std::nullopt;
        const QString converted = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
        const char16_t *characters = characters_.store(reinterpret_cast<const char16_t *>(converted.constData()),
                                                       std::size_t(converted.size()));
        const Interned interned{QString::fromRawData(reinterpret_cast<const QChar *>(characters), converted.size()),
                                bytes_.store(utf8.data(), utf8.size())};
        found = names_.emplace(std::string(utf8), interned).first;
    }
    return found->second;
}

template <typename Unit>
Unit *NamePool::PackedStore<Unit>::store(const Unit *units, std::size_t count) {
    const std::size_t needed = count + 1;
    // Both counts start at 0, so the first call opens a block. With 4 units left, a name of 4
    // needs 5 with its terminator and goes to a new block.
    if (needed > capacity_ - used_) {
        capacity_ = std::max(needed, kBlockUnits);
        blocks_.push_back(std::make_unique<Unit[]>(capacity_));
        used_ = 0;
    }
    Unit *stored = blocks_.back().get() + used_;
    std::copy_n(units, count, stored);
    stored[count] = Unit(0);
    used_ += needed;
    return stored;
}

} // namespace vexal
