/*
 * Default equality compares the dynamic classes first, then the XML trees.
 */
#include "vexal/stanza/stanza.h"

#include <typeinfo>

namespace vexal {

bool Stanza::equals(const Stanza &other) const {
    return typeid(*this) == typeid(other) && toXml() == other.toXml();
}

} // namespace vexal
