#pragma once
// Decoding JPEG files straight into the working format.

#include "convert/PixelSink.h"

#include <QByteArray>
#include <QIODevice>
#include <QSize>
#include <QString>
#include <optional>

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
// The same from the device's position on, read a block at a time.
QString DecodeJpeg(QIODevice& device, int scale, PixelSink& sink);

// What a JPEG's markers say before its first scan: the stored size and the
// Exif orientation (1 to 8, 1 without the tag).
struct JpegHeader {
    QSize Size;
    int Orientation = 1;
};
// Reads the header from the file's bytes without decoding anything. Returns
// nothing for a header out of the plain case (no frame before the scan,
// other APP1 segments than one Exif, an orientation that is not in the first
// directory or not a single short from 1 to 8, a segment cut short); such
// files are left to Qt's reader.
std::optional<JpegHeader> ReadJpegHeader(const QByteArray& bytes);

} // namespace tg
