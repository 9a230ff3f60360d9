#pragma once
// Reading picture files into 24-bit colour images.

#include <QImage>
#include <QString>
#include <functional>
#include <vector>

class QIODevice;

namespace tg {

// Pictures larger than this many pixels are refused instead of read.
inline constexpr qint64 MaxPicturePixels = 400'000'000;
// Pictures that Qt's readers would decode into more bytes than this (16-bit
// samples, transparency) are refused as well; the picture's own readers
// (JPEG, PNG, HEIF) decode row by row into 3 bytes a pixel.
inline constexpr qint64 MaxPictureBytes = MaxPicturePixels * 4;

// The pictures that only Qt's readers read (BMP, TIFF, WebP, GIF, ICO, TGA,
// PNM, ...) are decoded whole before the level kept is made from them in
// strips, and HEIF pictures by libheif: at most this many bytes as decoded
// (50 megapixels at 4 bytes a pixel, 25 at 8; a GIF counts twice, for its
// frame and the one behind it; HEIF 5 bytes a pixel, its planes and RGB).
inline constexpr qint64 MaxWholePictureBytes = 200'000'000;

// Sets the image readers' process-wide allocation limit to what the largest
// picture accepted needs. Called once at the start of every program.
void SetImageAllocationLimit();

struct PictureLoad {
    // Format_RGB888 when the load succeeded: the picture, or the level of its
    // pyramid that the request's Cover asks for.
    QImage Image;
    // The levels of the pyramid below Image, largest first, where they were
    // made as it was read (empty otherwise: ImagePyramid makes them).
    std::vector<QImage> Below;
    QSize FullSize;       // the picture's upright size before any reduced-scale decoding
    QString Error;        // empty when the load succeeded
    bool Stopped = false; // the request's Progress stopped it
    bool Ok() const { return Error.isEmpty(); }
};

struct PictureRequest {
    // > 0: the reader may decode at a reduced scale (JPEG) as long as the
    // result stays at least as wide as this.
    int TargetWidth = 0;
    // Asked with the picture's upright size before any pixel is decoded (and
    // with the decoded size when the file's header gave none or another): a
    // non-empty text refuses the picture with that text as the error.
    std::function<QString(QSize)> Refusal;
    // Given the picture's upright size, the largest size that will be asked
    // of it (a working image or a view). When set, only the level of the
    // picture's pyramid that serves that size (PyramidLevelFor) is made, as
    // the rows arrive, and the picture itself is never whole in memory (but
    // where the reader needs it so). Without it the picture arrives whole.
    std::function<QSize(QSize)> Cover;
    // Told, from the thread that reads, how many rows of how many are
    // decoded (the picture's own readers; Qt's readers tell only the end);
    // true stops the reading, and the load fails with Stopped set.
    std::function<bool(qint64 done, qint64 total)> Progress;
};

// Reads the first frame of a picture, turned upright by its orientation tag,
// as Format_RGB888 with transparent areas composited on white. name is the
// file name shown in messages; its extension hints at the format, which is
// otherwise told from the content.
PictureLoad LoadPicture(QIODevice& device, const QString& name, const PictureRequest& request);
// The same for a picture file.
PictureLoad LoadPicture(const QString& path, const PictureRequest& request);
PictureLoad LoadPicture(const QString& path, int targetWidth = 0);

// Any image as Format_RGB888, transparency composited on white; null when it
// cannot be allocated.
QImage ToRgb888OnWhite(const QImage& image);

} // namespace tg
