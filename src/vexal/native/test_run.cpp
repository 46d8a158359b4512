/*
 * Keeps the process-wide test mark in an atomic, readable from any thread.
 */
#include "vexal/native/test_run.h"

#include <atomic>

namespace vexal {
namespace {
std::atomic<bool> marked{false};
}

void TestRun::mark() noexcept { marked.store(true); }

bool TestRun::isMarked() noexcept { return marked.load(); }

} // namespace vexal
