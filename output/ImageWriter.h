#pragma once
// Raster images of the converted picture: BMP, JPEG, PNG and GIF written a
// strip of rows at a time, and the other formats Qt writes.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <functional>

class QIODevice;

namespace tg {

// The encoder for a path, chosen by its lower-cased extension: "jpeg" for
// ".jpg", ".jpeg", ".jpe" and ".jif", "gif" for ".gif", and otherwise the
// extension itself when Qt writes that format. Empty when the path has no
// extension or one that no encoder knows.
QByteArray ImageFormatFor(const QString& path);

// An image given a strip of rows at a time: Strip(top, rows) returns the
// rows from top on, as wide as the image, in any format without
// transparency. A drawn image is drawn strip by strip, so the whole of it is
// never held; an encoder may ask for a strip more than once, and asks in
// any order.
struct StripImage {
    int Width = 0, Height = 0;
    std::function<QImage(int top, int rows)> Strip;
};

// The rows an encoder asks for at a time: about 4 MB of pixels.
int StripRows(int width);

// The image as strips that view its rows.
StripImage StripsOf(const QImage& image);

// Writes the image in the format (a name ImageFormatFor gives) to device.
// BMP, JPEG, PNG and GIF are encoded strip by strip; other formats are made
// from the whole image by Qt's encoders. Returns false when the encoder
// fails or the device takes fewer bytes than given (then deviceFailed, when
// given, is set).
bool WriteImage(QIODevice& device, const StripImage& image, const QByteArray& format,
                bool* deviceFailed = nullptr);

// The image encoded in the format (a name ImageFormatFor gives); empty when
// the encoder fails.
QByteArray EncodeImage(const QImage& image, const QByteArray& format);

// GIF: at most 256 colours; an image with more is reduced by median cut over
// its colours weighted by their frequency (counted at 5 bits a channel, each
// count keeping the mean of its colours), after a few rounds that move every
// palette colour to the mean of the colours it serves; each pixel takes the
// palette colour nearest to its own.
QByteArray EncodeGif(const QImage& image);

// Writes the image to path in the format its extension names, replacing the
// file atomically. Throws AppError "Cannot save image: unknown file type" when
// the extension names no format (nothing is written), and "Cannot create file
// %s" when the file cannot be written.
void SaveImage(const QImage& image, const QString& path);

} // namespace tg
