#pragma once

#include <QStringView>

#include <cstdint>
#include <optional>

namespace vexal {

// Stream-management counters run modulo 2^32.
using SMCounter = std::uint32_t;

// Reads a counter attribute: a decimal number from 0 to 2^32 - 1. Throws
// InvalidNumberError for anything else.
SMCounter parseSMCounter(QStringView text);
std::optional<SMCounter> parseOptionalSMCounter(const std::optional<QString> &text);

} // namespace vexal
