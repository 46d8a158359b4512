/*
 * Walks the box tree of an MPEG-4 file down to the audio track's decoder configuration and inserts
 * a four-byte descriptor at its end. The sample rate and channel count come from the track's
 * sample entry. Each box and descriptor around the insertion point then has to grow by the same
 * four bytes, which is why the boxes passed on the way down are collected. A check that fails on
 * the way returns the input unchanged.
 */
#include "services/aac_decoder_config.h"

#include <QList>

#include <array>
#include <optional>

namespace ostrel {

namespace {

// Sampling frequency indices of the AudioSpecificConfig.
constexpr std::array<quint32, 13> kSampleRates{96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                               22050, 16000, 12000, 11025, 8000,  7350};
constexpr int kAacLowComplexity = 2;
constexpr uchar kMpeg4Audio = 0x40;
constexpr uchar kDecoderConfigTag = 0x04;
constexpr uchar kDecoderSpecificInfoTag = 0x05;
constexpr uchar kEsDescriptorTag = 0x03;

// Big-endian, as the format stores its numbers. There is no bounds check here: the caller makes
// sure that four bytes follow `at`.
quint32 readU32(const QByteArray &bytes, qsizetype at) {
    quint32 value = 0;
    for (qsizetype i = at; i < at + 4; ++i)
        value = (value << 8) | static_cast<uchar>(bytes.at(i));
    return value;
}

quint16 readU16(const QByteArray &bytes, qsizetype at) {
    return static_cast<quint16>((static_cast<uchar>(bytes.at(at)) << 8) | static_cast<uchar>(bytes.at(at + 1)));
}

void writeU32(QByteArray &bytes, qsizetype at, quint32 value) {
    for (int i = 3; i >= 0; --i) {
        bytes[at + i] = static_cast<char>(value & 0xff);
        value >>= 8;
    }
}

struct Box {
    qsizetype start = 0; // of its size field
    qsizetype end = 0;
    QByteArray type;
};

// The child box of `type` between `from` and `to`; none for 64-bit sizes.
std::optional<Box> findBox(const QByteArray &bytes, qsizetype from, qsizetype to, const char *type) {
    qsizetype at = from;
    while (at + 8 <= to) {
        const quint32 size = readU32(bytes, at);
        // A box cannot be smaller than its own 8-byte header. The special sizes 1 (a 64-bit size
        // follows) and 0 (up to the end of the file) also stop here; a size of 0 would otherwise
        // keep the loop in place.
        if (size < 8 || at + size > to)
            return std::nullopt;
        if (bytes.mid(at + 4, 4) == type)
            return Box{at, at + size, QByteArray(type)};
        at += size;
    }
    return std::nullopt;
}

// An MPEG-4 descriptor: tag, a length in 1 to 4 bytes of 7 bits, the body.
struct Descriptor {
    qsizetype start = 0;
    uchar tag = 0;
    qsizetype lengthAt = 0;
    int lengthBytes = 0;
    qsizetype bodyStart = 0;
    quint32 length = 0;
};

std::optional<Descriptor> readDescriptor(const QByteArray &bytes, qsizetype at, qsizetype end) {
    if (at + 2 > end)
        return std::nullopt;
    Descriptor d;
    d.start = at;
    d.tag = static_cast<uchar>(bytes.at(at));
    d.lengthAt = at + 1;
    qsizetype p = d.lengthAt;
    // The high bit of a byte says that another length byte follows: 0x81 0x05 gives (1 << 7) | 5 =
    // 133.
    while (p < end && d.lengthBytes < 4) {
        const auto byte = static_cast<uchar>(bytes.at(p++));
        d.length = (d.length << 7) | (byte & 0x7f);
        ++d.lengthBytes;
        if (!(byte & 0x80))
            break;
    }
    d.bodyStart = p;
    if (d.bodyStart + d.length > static_cast<quint32>(end))
        return std::nullopt;
    return d;
}

// Rewrites a descriptor's length in the number of bytes it had.
bool setDescriptorLength(QByteArray &bytes, const Descriptor &d, quint32 length) {
    // The byte count stays fixed so that nothing after the length moves. One byte holds up to 127,
    // so growing a one-byte length from 125 to 129 fails.
    if (length >= (1u << (7 * d.lengthBytes)))
        return false;
    for (int i = 0; i < d.lengthBytes; ++i) {
        // The highest 7 bits go first: 133 in two bytes becomes 0x81, with the continuation bit,
        // then 0x05.
        const int shift = 7 * (d.lengthBytes - 1 - i);
        uchar byte = (length >> shift) & 0x7f;
        if (i + 1 < d.lengthBytes)
            byte |= 0x80;
        bytes[d.lengthAt + i] = static_cast<char>(byte);
    }
    return true;
}

} // namespace

QByteArray withAacDecoderConfig(const QByteArray &file) {
    const auto moov = findBox(file, 0, file.size(), "moov");
    const auto mdat = findBox(file, 0, file.size(), "mdat");
    // Inserting bytes before the media data would move it: only files whose
    // index follows their media are handled.
    if (!moov || !mdat || moov->start < mdat->start)
        return file;
    QList<Box> path{*moov};
    // Each step searches inside the box found before it, past its 8-byte header. As findBox
    // returns the first match, only the first "trak" is looked at.
    for (const char *type : {"trak", "mdia", "minf", "stbl", "stsd"}) {
        const Box &parent = path.last();
        const auto child = findBox(file, parent.start + 8, parent.end, type);
        if (!child)
            return file;
        path.append(*child);
    }
    // stsd: version and flags, the entry count, then the sample entries.
    const Box &stsd = path.last();
    const auto mp4a = findBox(file, stsd.start + 16, stsd.end, "mp4a");
    // The child boxes start 36 bytes into a version 0 sound entry, and one more box header must
    // fit after that. Other versions can have further fields there, so they are left alone.
    if (!mp4a || mp4a->end - mp4a->start < 36 + 8 || readU16(file, mp4a->start + 16) != 0)
        return file;
    // The append may reallocate the list, so `stsd`, a reference into it, must not be used from
    // here on.
    path.append(*mp4a);
    const quint16 channels = readU16(file, mp4a->start + 24);
    // The rate is a 16.16 fixed-point number; its upper half is the whole hertz, 0xBB80 for 48000.
    const quint32 sampleRate = readU16(file, mp4a->start + 32);
    const auto esds = findBox(file, mp4a->start + 36, mp4a->end, "esds");
    if (!esds)
        return file;
    path.append(*esds);

    // Skips the 8-byte box header and 4 bytes of version and flags.
    const auto es = readDescriptor(file, esds->start + 12, esds->end);
    if (!es || es->tag != kEsDescriptorTag)
        return file;
    // ES_Descriptor: the stream id and a flags byte, then (with no optional
    // fields flagged) the decoder configuration.
    if (static_cast<uchar>(file.at(es->bodyStart + 2)) & 0xe0)
        return file;
    const auto config = readDescriptor(file, es->bodyStart + 3, es->bodyStart + es->length);
    if (!config || config->tag != kDecoderConfigTag || config->length < 13 ||
        static_cast<uchar>(file.at(config->bodyStart)) != kMpeg4Audio)
        return file;
    if (config->length > 13)
        return file; // a decoder-specific part is there already

    int rateIndex = -1;
    for (int i = 0; i < static_cast<int>(kSampleRates.size()); ++i) {
        if (kSampleRates[i] == sampleRate)
            rateIndex = i;
    }
    if (rateIndex < 0 || channels < 1 || channels > 7)
        return file;
    // Five bits of object type, four of rate index, four of channels, then three zero bits. For
    // 48000 Hz stereo: 0x1000 | 0x0180 | 0x0010 = 0x1190.
    const quint16 audioSpecificConfig =
        static_cast<quint16>((kAacLowComplexity << 11) | (rateIndex << 7) | (channels << 3));
    QByteArray inserted(4, '\0');
    inserted[0] = static_cast<char>(kDecoderSpecificInfoTag);
    inserted[1] = 2;
    inserted[2] = static_cast<char>(audioSpecificConfig >> 8);
    inserted[3] = static_cast<char>(audioSpecificConfig & 0xff);

    // Work goes on in a copy, so a length that does not fit can still return the original.
    QByteArray fixed = file;
    if (!setDescriptorLength(fixed, *es, es->length + inserted.size()) ||
        !setDescriptorLength(fixed, *config, config->length + inserted.size()))
        return file;
    fixed.insert(config->bodyStart + config->length, inserted);
    // The old offsets remain right after the insertion, because each of these boxes starts before
    // it.
    for (const Box &box : path)
        writeU32(fixed, box.start, static_cast<quint32>(box.end - box.start + inserted.size()));
    return fixed;
}

} // namespace ostrel
