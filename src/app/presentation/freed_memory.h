#pragma once

namespace ostrel {

// Hands heap memory the program has freed back to the system. After a long
// conversation closes, the allocator would otherwise keep most of what its
// rows used, and the resident size would stay at its peak.
void returnFreedMemory();

} // namespace ostrel
