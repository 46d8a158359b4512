#pragma once

#include <QtGlobal>

#include <limits>

namespace ostrel {

// The id of a record that was never stored: the store assigns the next free id
// when such a record is put.
inline constexpr qint64 kUnsavedRecordId = std::numeric_limits<qint64>::min();

} // namespace ostrel
