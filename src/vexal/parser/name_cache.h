#pragma once

#include "vexal/parser/name_pool.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace vexal {

// One parser's quick way to the interned names of a NamePool: a stream
// repeats a few dozen element and attribute names (and namespaces) in every
// stanza, and an interned name costs no conversion, no allocation and no
// reference count. Bounded on its own as well; names the pool declines are
// converted afresh.
//
// Looked up once per name and attribute of every element, so it is an open
// addressing table with a cheap byte hash rather than a general hash map,
// and needs no lock.
class NameCache {
public:
    explicit NameCache(qsizetype capacity = 1024, NamePool &pool = NamePool::process());

    QString get(const char *utf8);

private:
    struct Slot {
        std::uint64_t hash = 0;
        const char *key = nullptr; // the pool's bytes; null: the slot is free
        qsizetype length = 0;
        QString name;
    };

    NamePool *pool_;
    qsizetype capacity_;
    qsizetype size_ = 0;
    std::vector<Slot> slots_; // a power of two, at least twice the capacity
};

} // namespace vexal
