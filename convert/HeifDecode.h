#pragma once
// Decoding HEIF pictures (HEIC, AVIF) through libheif.

#include "convert/PixelSink.h"

#include <QByteArray>
#include <functional>

namespace tg {

// Whether the bytes start like a HEIF file (HEIC, AVIF and their kin).
bool LooksLikeHeif(QByteArrayView head);

// Decodes the primary picture of a HEIF file, turned and cropped as the file
// says, into the sink. sizeRefusal is asked with its size before decoding.
// Returns empty when the file was decoded, else the refusal, or a blank when
// the file is unreadable.
QString DecodeHeif(const QByteArray& bytes, const std::function<QString(QSize)>& sizeRefusal,
                   PixelSink& sink);

} // namespace tg
