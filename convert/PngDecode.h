#pragma once
// Decoding PNG files straight into the working format.

#include "convert/PixelSink.h"

class QIODevice;

namespace tg {

// Decodes the PNG file read from the device (from its current position)
// through libpng into the sink, row by row: palettes, gray, 16-bit samples
// and transparency (composited on white) all arrive as 8-bit RGB, with no
// image of the whole picture. An interlaced file is decoded whole first.
// Returns empty when the file was decoded, else the sink's refusal, or a
// blank when the file is unreadable.
QString DecodePng(QIODevice& device, PixelSink& sink);

} // namespace tg
