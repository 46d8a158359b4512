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
        auto characters = std::make_unique<char16_t[]>(std::size_t(converted.size()) + 1);
        std::copy_n(converted.utf16(), converted.size(), characters.get());
        const QString name = QString::fromRawData(reinterpret_cast<const QChar *>(characters.get()), converted.size());
        characters_.push_back(std::move(characters));
        found = names_.emplace(std::string(utf8), name).first;
    }
    return Interned{found->second, found->first.c_str()};
}

} // namespace vexal
