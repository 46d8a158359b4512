#pragma once

namespace vexal {

// Marks the process as a test run. Test binaries call mark() at start-up;
// native libraries are then loaded only when a test asks for them explicitly.
class TestRun {
public:
    static void mark() noexcept;
    static bool isMarked() noexcept;
};

} // namespace vexal
