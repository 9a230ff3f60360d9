#pragma once
// Decoding JPEG files straight into the working format.

#include "convert/PixelSink.h"

#include <QByteArray>
#include <QString>

namespace tg {

// The most scans a progressive JPEG may have: real encoders write about ten,
// and each one costs a pass over the whole picture.
inline constexpr int MaxJpegScans = 100;

// Decodes the JPEG file's bytes at 1/scale of its size (scale 1, 2, 4 or 8)
// through libjpeg into the sink, row by row as stored (not yet turned
// upright). CMYK pictures arrive in RGB as Qt's reader gives them. Returns
// empty when the file was decoded, else the reason to show (the sink's
// refusal, or the scan limit), or a blank when there is none to show.
QString DecodeJpeg(const QByteArray& bytes, int scale, PixelSink& sink);

} // namespace tg
