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
        if (names_.size() >= limits_.maxNames)
            return std::nullopt;
        const QString converted = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
        char16_t *characters = store(converted);
        const QString name = QString::fromRawData(reinterpret_cast<const QChar *>(characters), converted.size());
        found = names_.emplace(std::string(utf8), name).first;
    }
    return Interned{found->second, found->first.c_str()};
}

char16_t *NamePool::store(const QString &name) {
    // Null-terminated, as QString's own characters are.
    const std::size_t needed = std::size_t(name.size()) + 1;
    if (needed > blockCapacity_ - blockUsed_) {
        blockCapacity_ = std::max(needed, kBlockUnits);
        blocks_.push_back(std::make_unique<char16_t[]>(blockCapacity_));
        blockUsed_ = 0;
    }
    char16_t *characters = blocks_.back().get() + blockUsed_;
    std::copy_n(name.utf16(), name.size(), characters);
    characters[name.size()] = u'\0';
    blockUsed_ += needed;
    return characters;
}

} // namespace vexal
