/*
 * Checks withAacDecoderConfig(), which adds the missing AudioSpecificConfig to an MP4 file with an
 * AAC track. The helpers build such a file from the inside out: descriptors in esds, esds in the
 * mp4a entry, that entry in the nested moov boxes, with ftyp and mdat in front. The tests then
 * compare output with input: four bytes more and larger enclosing sizes where the configuration
 * can be added, the same bytes where it cannot.
 */
#include "services/aac_decoder_config.h"

#include <QtEndian>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

QByteArray u16(quint16 value) {
    QByteArray bytes(2, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

QByteArray u32(quint32 value) {
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

// An MP4 box starts with a big-endian 32-bit size that counts its own 8 header bytes, then the
// four-letter type. The 32 bytes of media below thus make a box of 40.
QByteArray box(const char *type, const QByteArray &payload) {
    return u32(static_cast<quint32>(payload.size() + 8)) + type + payload;
}

QByteArray hex(const char *digits) {
    return QByteArray::fromHex(digits);
}

// An AAC track as Qt's FFmpeg recorder writes it: descriptor lengths in four
// bytes, the decoder configuration ending after its bit rates.
QByteArray esds(bool withSpecificInfo) {
    // This is 13 bytes long, or 17 with the specific info: tag 05, length 02 and the two bytes
    // 1210.
    const QByteArray config = hex("40150000000000084400000844") + (withSpecificInfo ? hex("05021210") : QByteArray());
    const QByteArray decoder = hex("04808080") + QByteArray(1, static_cast<char>(config.size())) + config;
    const QByteArray es = hex("000100") + decoder + hex("068080800102");
    // The last length byte has to stay below 128, since a set high bit marks a further one. Here
    // es is 3 + 18 + 6 = 27 bytes, or 31 with the specific info.
    return box("esds", u32(0) + hex("03808080") + QByteArray(1, static_cast<char>(es.size())) + es);
}

QByteArray mp4a(quint16 channels, quint32 rate, bool withSpecificInfo) {
    // The rate is stored as 16.16 fixed point, so it must be below 65536 to survive the shift.
    const QByteArray entry = QByteArray(6, '\0') + u16(1) + QByteArray(8, '\0') + u16(channels) + u16(16) +
                             u16(0) + u16(0) + u32(rate << 16) + esds(withSpecificInfo);
    return box("mp4a", entry);
}

QByteArray moov(const QByteArray &sampleEntry) {
    const QByteArray stbl = box("stbl", box("stsd", u32(0) + u32(1) + sampleEntry) + box("stco", u32(0) + u32(1) + u32(48)));
    return box("moov", box("trak", box("mdia", box("minf", stbl))));
}

const QByteArray kFtyp = box("ftyp", QByteArray("isom") + u32(0x200) + "isomiso2mp41");
// The filler byte spells no box name, so a search for a type finds its header and not media data.
const QByteArray kMdat = box("mdat", QByteArray(32, '\x21'));

QByteArray file(quint16 channels, quint32 rate, bool withSpecificInfo = false) {
    return kFtyp + kMdat + moov(mp4a(channels, rate, withSpecificInfo));
}

// The AudioSpecificConfig after the decoder-specific tag, or "".
QByteArray specificInfo(const QByteArray &bytes) {
    const qsizetype esdsAt = bytes.indexOf("esds");
    const qsizetype tag = bytes.indexOf(hex("0502"), esdsAt);
    return tag < 0 ? QByteArray() : bytes.mid(tag + 2, 2);
}

TEST(AacDecoderConfig, AddsTheConfigurationOfTheTracksRateAndChannels) {
    // The two bytes hold 5 bits of object type, 4 of rate index, 4 of channels and 3 zero bits.
    // For 48000 Hz stereo, type 2 and index 3 give 00010 0011 0010 000 = 0x1190.
    const struct {
        quint16 channels;
        quint32 rate;
        const char *config; // AAC-LC, the rate's index, the channel count
    } cases[] = {
        {2, 48000, "1190"},
        {1, 44100, "1208"},
        {2, 44100, "1210"},
        {1, 16000, "1408"},
    };
    for (const auto &c : cases) {
        const QByteArray original = file(c.channels, c.rate);
        const QByteArray fixed = withAacDecoderConfig(original);
        EXPECT_EQ(specificInfo(fixed).toHex(), c.config) << c.rate << " Hz, " << c.channels;
        EXPECT_EQ(fixed.size(), original.size() + 4);
    }
}

TEST(AacDecoderConfig, EveryEnclosingSizeGrowsAndTheMediaStaysInPlace) {
    const QByteArray original = file(2, 44100);
    const QByteArray fixed = withAacDecoderConfig(original);
    ASSERT_NE(fixed, original);
    // Chunk offsets in stco are absolute file positions, so they stay valid only if nothing ahead
    // of moov moves.
    EXPECT_EQ(fixed.left(kFtyp.size() + kMdat.size()), original.left(kFtyp.size() + kMdat.size()));
    for (const char *type : {"moov", "trak", "mdia", "minf", "stbl", "stsd", "mp4a", "esds"}) {
        const qsizetype before = original.indexOf(type) - 4;
        const qsizetype after = fixed.indexOf(type) - 4;
        EXPECT_EQ(qFromBigEndian<quint32>(fixed.constData() + after),
                  qFromBigEndian<quint32>(original.constData() + before) + 4)
            << type;
    }
    // The two descriptors around it count the four bytes too.
    const qsizetype esds = fixed.indexOf("esds");
    // The offset 8 skips the type and the version with its flags. 0x1f is 27 + 4 = 31; in the
    // descriptor inside it, 0x11 is 13 + 4 = 17.
    EXPECT_EQ(fixed.mid(esds + 8, 5).toHex(), "038080801f");
    EXPECT_EQ(fixed.mid(esds + 16, 5).toHex(), "0480808011");
    // The stream ends as it did: the sync-layer descriptor after it.
    EXPECT_TRUE(fixed.mid(fixed.indexOf("esds")).contains(hex("1210068080800102")));
}

TEST(AacDecoderConfig, FilesItCannotOrNeedNotChangeStayAsTheyAre) {
    const QByteArray complete = file(2, 44100, true);
    EXPECT_EQ(withAacDecoderConfig(complete), complete);
    // The index before the media: inserting would move the media.
    const QByteArray indexFirst = kFtyp + moov(mp4a(2, 44100, false)) + kMdat;
    EXPECT_EQ(withAacDecoderConfig(indexFirst), indexFirst);
    // A rate AAC has no index for.
    const QByteArray oddRate = file(2, 44000);
    EXPECT_EQ(withAacDecoderConfig(oddRate), oddRate);
    EXPECT_EQ(withAacDecoderConfig(QByteArray()), QByteArray());
    EXPECT_EQ(withAacDecoderConfig("not a movie at all"), "not a movie at all");
}

TEST(AacDecoderConfig, ACutOrCorruptedFileIsNeverReadPastItsEnd) {
    const QByteArray whole = file(2, 44100);
    // The lengths run from the empty file to one byte short of the whole, so the cut falls inside
    // each box header and descriptor in turn.
    for (qsizetype length = 0; length < whole.size(); ++length) {
        const QByteArray cut = whole.left(length);
        EXPECT_EQ(withAacDecoderConfig(cut), cut) << length;
    }
    for (qsizetype at = 0; at < whole.size(); ++at) {
        QByteArray corrupted = whole;
        // In a size or length field, 0xff can claim far more bytes than the file holds. The result
        // is not compared, as a changed media byte still leaves a file that can be completed.
        corrupted[at] = '\xff';
        withAacDecoderConfig(corrupted); // must not crash
    }
}

} // namespace
} // namespace ostrel
