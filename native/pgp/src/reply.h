#pragma once

#include "secret_memory.h"

#include <string_view>

namespace ostrel::pgp {

// A reply as the C interface hands it out: a NUL-terminated JSON object in a
// block of the C heap, released by releaseReply.
char *successReply(std::string_view data);
char *failureReply(std::string_view error);

// Wipes the reply (it may hold a secret key or a plaintext) and frees it.
void releaseReply(char *reply) noexcept;

} // namespace ostrel::pgp
