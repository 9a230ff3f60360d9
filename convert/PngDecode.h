#pragma once
// Decoding PNG files straight into the working format.

#include "convert/PixelSink.h"

class QIODevice;

namespace tg {

// The work a PNG may take: a non-interlaced file counts PngInputWork for a
// byte of its compressed pixel data, 1 for a byte of samples and
// PngPaethWork more for a byte under the Paeth filter; past MaxPngWork it is
// given up. A unit is at most about half a nanosecond of this decoder (less
// for the rows undone in waves), so the limit is at most about two seconds:
// a 100 megapixel photo of 8-bit RGB compressed 2:1,
// every row under the Paeth filter, counts 1.8 billion, one of 200
// megapixels 3.6 billion; a 400 megapixel picture of smooth tones fits.
inline constexpr quint64 PngInputWork = 6;
inline constexpr quint64 PngPaethWork = 2;
inline constexpr quint64 MaxPngWork = 4000000000;
// An interlaced file is decoded whole by libpng: at most this many pixels.
inline constexpr qint64 MaxInterlacedPngPixels = 50000000;

// Decodes the PNG file read from the device (from its current position)
// through libpng into the sink, row by row: palettes, gray, 16-bit samples
// and transparency (composited on white) all arrive as 8-bit RGB, with no
// image of the whole picture. An interlaced file is decoded whole first.
// Returns empty when the file was decoded, else the sink's refusal, or a
// blank when the file is unreadable.
QString DecodePng(QIODevice& device, PixelSink& sink);

// Rows under the filters that take the pixel to the left (Sub, Average,
// Paeth) are undone in waves of several rows in AVX2 byte lanes, and samples
// become RGB in SSSE3 lanes, where the processor has them; otherwise a row
// goes at a time, the Paeth filter in 16-bit SSE2 lanes, and a sample at a
// time. Both ways give the same samples; the tests turn the lanes off
// (process-wide) to check the other way too.
void SetPngSimd(bool on);

} // namespace tg
