/*
 * Checks that TransportConfigHelper lays out the configuration record byte for byte as the native
 * side expects. Fields are read by fixed offset instead of by name, so a field that moves or
 * changes its size is noticed even though the code still compiles. One test covers the full
 * layout, the other non-ASCII and empty texts.
 */
#include "vexal/native/transport_config_helper.h"

#include <gtest/gtest.h>

#include <cstring>

using vexal::TransportConfigHelper;

namespace {

// Reads the record the way the native side sees it: by byte offset.
template <typename T> T at(const CTransportConfig *config, std::size_t offset) {
    T value;
    // Copying the bytes avoids the alignment and aliasing rules that a cast pointer would have to
    // meet.
    std::memcpy(&value, reinterpret_cast<const char *>(config) + offset, sizeof value);
    return value;
}

// The helper that made the record must still be alive, as the text is read through the stored
// pointer.
std::string textAt(const CTransportConfig *config, std::size_t pointerOffset, std::size_t lengthOffset) {
    const auto *data = at<const char *>(config, pointerOffset);
    const auto length = at<uint32_t>(config, lengthOffset);
    EXPECT_NE(data, nullptr);
    EXPECT_EQ(data[length], '\0') << "not NUL-terminated";
    return std::string(data, length);
}

TEST(TransportConfig, RecordHasTheNativeLayout) {
    // The last length ends at byte 68, and four bytes of padding round the record up to a multiple
    // of the 8-byte pointer alignment.
    static_assert(sizeof(CTransportConfig) == 72);
    const TransportConfigHelper helper(QStringLiteral("xmpp.example.org"), 443, 4, 2000, QStringLiteral("example.org"),
                                       QString(), false, QStringLiteral("/xmpp-websocket"));
    const CTransportConfig *config = helper.config();

    EXPECT_EQ(textAt(config, 0, 8), "xmpp.example.org");
    EXPECT_EQ(at<uint16_t>(config, 12), 443);
    // The two-byte port ends at 14 and the next four-byte field starts at 16; the gap has to be
    // zero, not leftover memory.
    EXPECT_EQ(at<uint16_t>(config, 14), 0) << "padding";
    EXPECT_EQ(at<uint32_t>(config, 16), 4u);
    EXPECT_EQ(at<uint32_t>(config, 20), 2000u);
    EXPECT_EQ(textAt(config, 24, 32), "example.org");
    EXPECT_EQ(at<uint32_t>(config, 36), 0u) << "padding";
    // The empty second name becomes a null pointer with length 0 at offset 48.
    EXPECT_EQ(at<const char *>(config, 40), nullptr);
    EXPECT_EQ(at<uint32_t>(config, 48), 0u);
    EXPECT_EQ(at<uint32_t>(config, 52), 0u);
    EXPECT_EQ(textAt(config, 56, 64), "/xmpp-websocket");
    EXPECT_EQ(at<uint32_t>(config, 64), 15u);
    EXPECT_EQ(at<uint32_t>(config, 68), 0u) << "padding";
}

TEST(TransportConfig, LengthsCountUtf8BytesAndEmptyOptionalsAreNull) {
    const TransportConfigHelper helper(QStringLiteral("чат.example"), 5443, 4, 0, QString(),
                                       QStringLiteral("сервер.example"), true, QString());
    const CTransportConfig *config = helper.config();

    EXPECT_EQ(textAt(config, 0, 8), "чат.example");
    EXPECT_EQ(at<uint32_t>(config, 8), 14u); // 3 two-byte letters and 8 ASCII
    EXPECT_EQ(at<uint16_t>(config, 12), 5443);
    EXPECT_EQ(at<const char *>(config, 24), nullptr);
    EXPECT_EQ(at<uint32_t>(config, 32), 0u);
    EXPECT_EQ(textAt(config, 40, 48), "сервер.example");
    // The boolean is stored as a full 32-bit 1.
    EXPECT_EQ(at<uint32_t>(config, 52), 1u);
    EXPECT_EQ(at<const char *>(config, 56), nullptr);
    EXPECT_EQ(at<uint32_t>(config, 64), 0u);
}

} // namespace
