/*
 * Wipes memory through OPENSSL_cleanse, ignoring null pointers and zero sizes.
 */
#include "secret_memory.h"

#include <openssl/crypto.h>

namespace ostrel::pgp {

void wipe(void *data, std::size_t size) noexcept {
    if (data != nullptr && size > 0)
        OPENSSL_cleanse(data, size);
}

} // namespace ostrel::pgp
