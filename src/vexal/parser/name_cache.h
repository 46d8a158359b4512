#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

namespace vexal {

// Shares one QString per distinct element or attribute name (and namespace):
// a stream repeats a few dozen of them in every stanza, and a shared string
// costs no allocation. Bounded, so a peer sending endless new names cannot
// make it grow: past the bound, names are converted afresh.
class NameCache {
public:
    explicit NameCache(qsizetype capacity = 1024) : capacity_(capacity) {}

    QString get(const char *utf8);

private:
    qsizetype capacity_;
    QHash<QByteArray, QString> names_;
};

} // namespace vexal
