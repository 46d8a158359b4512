/*
 * Checks how ConnectionSettings::fromConfig turns the C configuration record into settings: what
 * it takes over, what it fills in and which records it refuses by yielding nothing. configFor
 * builds the records. The refusal cases either spoil a copy of a valid record or hand configFor an
 * unacceptable text, and they run through one parameterized test.
 */
#include "connection_settings.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

using vexal_transport::ConnectionSettings;

namespace {

const uint8_t *bytes(const char *text) { return reinterpret_cast<const uint8_t *>(text); }

// The record borrows the texts without copying them, so they must outlive it; the callers here
// pass literals. Texts left out stay null with length 0. strlen stops at the first NUL, so a host
// with a NUL inside cannot be built this way.
CTransportConfig configFor(const char *host, const char *path, const char *secondName = nullptr) {
    CTransportConfig config{};
    config.host = bytes(host);
    config.host_length = static_cast<uint32_t>(std::strlen(host));
    config.port = 443;
    config.transport_mode = VEXAL_TRANSPORT_MODE_WEBSOCKET_TLS;
    config.time_value = 2000;
    if (path != nullptr) {
        config.websocket_path = bytes(path);
        config.websocket_path_length = static_cast<uint32_t>(std::strlen(path));
    }
    if (secondName != nullptr) {
        config.second_name = bytes(secondName);
        config.second_name_length = static_cast<uint32_t>(std::strlen(secondName));
    }
    return config;
}

TEST(ConnectionSettings, TakesWhatTheRecordSays) {
    const auto settings = ConnectionSettings::fromConfig(configFor("chat.example.org", "/xmpp-websocket"));
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->host, "chat.example.org");
    EXPECT_EQ(settings->port, 443);
    EXPECT_EQ(settings->verifiedName, "chat.example.org");
    EXPECT_EQ(settings->path, "/xmpp-websocket");
    EXPECT_EQ(settings->stepTimeout, std::chrono::milliseconds(2000));
}

TEST(ConnectionSettings, FillsInDefaultsAndTheSecondName) {
    auto config = configFor("127.0.0.1", nullptr, "chat.example.org");
    // Zero asks for the default, expected below as 10000 ms; the 2000 set by configFor is taken as
    // it is in the test above.
    config.time_value = 0;
    const auto settings = ConnectionSettings::fromConfig(config);
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->path, "/");
    // The second name takes precedence over the host as the name to verify; without one, the host
    // itself is used, as the first test shows.
    EXPECT_EQ(settings->verifiedName, "chat.example.org");
    EXPECT_EQ(settings->stepTimeout, std::chrono::milliseconds(10000));
}

struct RefusedCase {
    const char *name;
    CTransportConfig config;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the record.
void PrintTo(const RefusedCase &c, std::ostream *os) { *os << c.name; }

class RefusedConfig : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedConfig, IsRefused) { EXPECT_FALSE(ConnectionSettings::fromConfig(GetParam().config)); }

// Works on its own copy, so the shared valid record stays intact from case to case.
CTransportConfig with(CTransportConfig config, void (*change)(CTransportConfig &)) {
    change(config);
    return config;
}

const CTransportConfig valid = configFor("example.org", "/xmpp-websocket");

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedConfig,
    ::testing::Values(
        RefusedCase{"plain tcp mode", with(valid, [](CTransportConfig &c) { c.transport_mode = 1; })},
        RefusedCase{"port 0", with(valid, [](CTransportConfig &c) { c.port = 0; })},
        RefusedCase{"no host", with(valid, [](CTransportConfig &c) { c.host = nullptr, c.host_length = 0; })},
        RefusedCase{"NULL host with a length", with(valid, [](CTransportConfig &c) { c.host = nullptr; })},
        RefusedCase{"host with a NUL", with(valid,
                                            [](CTransportConfig &c) {
                                                // Static, because the record keeps only the pointer,
                                                // which is read after this lambda has returned.
                                                static const char host[] = "exa\0mple.org";
                                                c.host = bytes(host);
                                                // The array has 13 bytes with its closing NUL; the
                                                // length is 12: three letters, the inner NUL and
                                                // eight more characters.
                                                c.host_length = sizeof host - 1;
                                            })},
        RefusedCase{"host with a space", configFor("example.org evil", "/x")},
        RefusedCase{"path that splits the request line", configFor("example.org", "/x HTTP/1.1\r\nX-Evil: 1")},
        RefusedCase{"relative path", configFor("example.org", "xmpp-websocket")},
        RefusedCase{"second name with a slash", configFor("127.0.0.1", "/x", "a/b")}),
    [](const auto &info) {
        // GoogleTest allows only letters, digits and underscores here, so "port 0" becomes
        // "port_0". Names must still differ after the replacement.
        std::string name = info.param.name;
        for (char &c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

} // namespace
