#pragma once

#include <QString>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vexal {

// Element and attribute names of the inbound stream, and the values that
// repeat like names (namespaces, addresses, stanza types), kept for the life
// of the process. An interned name is a QString over the pool's
// own characters (QString::fromRawData): copying and dropping it costs no
// allocation and no atomic reference count, and it stays valid in any tree or
// packet however long that lives, across parsers and reconnections.
//
// Bounded, so a peer sending endless new names cannot make it grow: past the
// bounds, intern() declines and the caller converts the name itself. Safe to
// use from several threads.
class NamePool {
public:
    struct Limits {
        std::size_t maxNames = 8192;
        std::size_t maxNameBytes = 128;
    };

    explicit NamePool(Limits limits);
    NamePool(const NamePool &) = delete;
    NamePool &operator=(const NamePool &) = delete;

    // The one the stream parsers share; never destroyed, so its names stay
    // valid in objects destroyed at exit.
    static NamePool &process();

    struct Interned {
        QString name;
        // The pool's own copy of the UTF-8 bytes, null-terminated: valid as
        // long as the pool.
        const char *utf8;
    };
    // Nothing when the name is too long or the pool is full.
    std::optional<Interned> intern(std::string_view utf8);

private:
    // The characters and bytes of the names, packed one after another in
    // blocks that never move, so that the few hundred a stream uses share a
    // few pages and cache lines. Null-terminated, as QString's own
    // characters are.
    template <typename Unit>
    class PackedStore {
    public:
        Unit *store(const Unit *units, std::size_t count);

    private:
        static constexpr std::size_t kBlockUnits = 16 * 1024;
        std::vector<std::unique_ptr<Unit[]>> blocks_;
        std::size_t capacity_ = 0;
        std::size_t used_ = 0;
    };

    Limits limits_;
    std::mutex mutex_;
    std::unordered_map<std::string, Interned> names_;
    PackedStore<char16_t> characters_;
    PackedStore<char> bytes_;
};

} // namespace vexal
