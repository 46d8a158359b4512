#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace vexal {

// Shares one QString per distinct element or attribute name (and namespace):
// a stream repeats a few dozen of them in every stanza, and a shared string
// costs no allocation. Bounded, so a peer sending endless new names cannot
// make it grow: past the bound, names are converted afresh.
//
// Looked up once per name and attribute of every element, so it is an open
// addressing table with a cheap byte hash rather than a general hash map.
class NameCache {
public:
    explicit NameCache(qsizetype capacity = 1024);

    QString get(const char *utf8);

private:
    struct Slot {
        std::uint64_t hash = 0;
        QByteArray key; // null: the slot is free
        QString name;
    };

    qsizetype capacity_;
    qsizetype size_ = 0;
    std::vector<Slot> slots_; // a power of two, at least twice the capacity
};

} // namespace vexal
