#include "vexal/parser/name_cache.h"

#include <cstring>

namespace vexal {

QString NameCache::get(const char *utf8) {
    const auto length = qsizetype(std::strlen(utf8));
    const QByteArray key = QByteArray::fromRawData(utf8, length);
    if (const auto found = names_.constFind(key); found != names_.constEnd())
        return *found;
    QString name = QString::fromUtf8(utf8, length);
    if (names_.size() < capacity_)
        names_.insert(QByteArray(utf8, length), name);
    return name;
}

} // namespace vexal
