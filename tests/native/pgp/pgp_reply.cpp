/*
 * Turns the JSON replies of the OpenPGP library into plain C++ values for the tests, and gives the
 * library's buffer back on the way.
 */
#include "pgp_reply.h"

#include "ostrel_pgp.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace ostrel::pgp::testing {

PgpReply take(char *reply) {
    PgpReply result;
    if (reply == nullptr) {
        result.error = "null reply";
        return result;
    }
    const auto json = nlohmann::json::parse(reply);
    // The parsed document holds its own copies, so the reply can go before the fields are read.
    ostrel_pgp_free(reply);
    result.ok = json.at("ok").get<bool>();
    if (json.contains("data"))
        result.data = json.at("data").get<std::string>();
    if (json.contains("error"))
        result.error = json.at("error").get<std::string>();
    return result;
}

TestKey generateTestKey(const std::string &jid, const std::string &password) {
    const auto reply = take(ostrel_pgp_generate_key(jid.c_str(), password.c_str()));
    // ASSERT_TRUE needs a void function, so the failure is recorded here and the return below
    // keeps the empty data out of the parser.
    EXPECT_TRUE(reply.ok) << reply.error;
    if (!reply.ok)
        return {};
    const auto bundle = nlohmann::json::parse(reply.data);
    return {bundle.at("public_key").get<std::string>(), bundle.at("private_key").get<std::string>(),
            bundle.at("fingerprint").get<std::string>(), password};
}

} // namespace ostrel::pgp::testing
