#include "reply.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <cstring>
#include <map>

namespace ostrel::pgp {

namespace {

// Every string of these JSON values, the serialised text included, lives in
// wiped memory: a reply may carry a secret key or a decrypted message.
using WipedJson = nlohmann::basic_json<std::map, std::vector, WipedString, bool, std::int64_t, std::uint64_t,
                                       double, WipingAllocator>;

char *toCHeap(const WipedString &text) {
    auto *block = static_cast<char *>(std::malloc(text.size() + 1));
    if (block == nullptr)
        return nullptr;
    std::memcpy(block, text.c_str(), text.size() + 1);
    return block;
}

char *serialise(const WipedJson &reply) {
    // Malformed UTF-8 (e.g. in a decrypted message) is replaced, not refused.
    const SecretString text = reply.dump(-1, ' ', false, WipedJson::error_handler_t::replace);
    return toCHeap(text);
}

} // namespace

char *successReply(std::string_view data) {
    WipedJson reply = WipedJson::object();
    reply["ok"] = true;
    reply["data"] = WipedString(data.data(), data.size());
    return serialise(reply);
}

char *failureReply(std::string_view error) {
    WipedJson reply = WipedJson::object();
    reply["ok"] = false;
    reply["error"] = WipedString(error.data(), error.size());
    return serialise(reply);
}

void releaseReply(char *reply) noexcept {
    if (reply == nullptr)
        return;
    wipe(reply, std::strlen(reply));
    std::free(reply);
}

} // namespace ostrel::pgp
