#pragma once

#include <QByteArray>

namespace ostrel {

// Qt 6.4's FFmpeg recorder writes AAC tracks into MPEG-4 files without the
// decoder configuration (the AudioSpecificConfig in the track's "esds"
// box). FFmpeg plays such files by guessing, but most players (browsers,
// phones) refuse them. This adds the configuration of an AAC-LC stream with
// the track's sample rate and channel count.
//
// Returns the file with the configuration added; the same bytes when it has
// one already, is no MPEG-4 file with an AAC track, or is laid out in a way
// this does not handle.
QByteArray withAacDecoderConfig(const QByteArray &file);

} // namespace ostrel
