#include "convert/Picture.h"

#include "convert/Geometry.h"
#include "convert/HeifDecode.h"
#include "convert/ImageMemory.h"
#include "convert/JpegDecode.h"
#include "convert/PngDecode.h"
#include "convert/Resample.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <optional>

namespace tg {

void SetImageAllocationLimit() {
    // The bytes of the largest picture decoded whole, plus headroom.
    QImageReader::setAllocationLimit(int(MaxWholePictureBytes * 2 / (1024 * 1024)));
}

namespace {

const QByteArray PngSignature("\x89PNG\r\n\x1a\n", 8);

quint32 Le16(const QByteArray& b, int at) {
    return at + 2 <= b.size() ? quint32(uchar(b[at])) | quint32(uchar(b[at + 1])) << 8 : 0;
}
quint32 Le32(const QByteArray& b, int at) {
    return at + 4 <= b.size() ? Le16(b, at) | Le16(b, at + 2) << 16 : 0;
}
quint32 Be32(const QByteArray& b, int at) {
    if (at + 4 > b.size())
        return 0;
    return quint32(uchar(b[at])) << 24 | quint32(uchar(b[at + 1])) << 16 |
           quint32(uchar(b[at + 2])) << 8 | quint32(uchar(b[at + 3]));
}

// Bytes of the device at an offset; the device's position stays where it was.
QByteArray ReadAt(QIODevice& device, qint64 offset, qint64 length) {
    const qint64 position = device.pos();
    QByteArray bytes;
    if (offset >= 0 && device.seek(offset))
        bytes = device.read(length);
    device.seek(position);
    return bytes;
}

// The format from the file's first bytes, for the formats that have a
// signature; empty for the others.
QByteArray FormatFromContent(const QByteArray& head) {
    const auto starts = [&](const char* signature, int length) {
        return head.startsWith(QByteArrayView(signature, length));
    };
    if (head.startsWith(PngSignature))
        return "png";
    if (starts("\xFF\xD8\xFF", 3))
        return "jpeg";
    if (LooksLikeHeif(head))
        return "heif";
    if (starts("GIF87a", 6) || starts("GIF89a", 6))
        return "gif";
    if (starts("BM", 2) && head.size() >= 18)
        return "bmp";
    if (starts("II*\0", 4) || starts("MM\0*", 4))
        return "tiff";
    if (starts("RIFF", 4) && head.mid(8, 4) == "WEBP")
        return "webp";
    // Icons name at least one image (a Targa may start with the same bytes).
    if ((starts("\0\0\1\0", 4) || starts("\0\0\2\0", 4)) && Le16(head, 4) > 0 &&
        head.size() >= 22 && head[9] == 0 && Le32(head, 18) >= 6 + 16 * Le16(head, 4))
        return head[2] == 1 ? "ico" : "cur";
    if (starts("icns", 4))
        return "icns";
    if (head.size() >= 3 && head[0] == 'P' && head[1] >= '1' && head[1] <= '6' &&
        QByteArrayView(" \t\r\n#").contains(head[2]))
        return head[1] == '1' || head[1] == '4'   ? "pbm"
               : head[1] == '2' || head[1] == '5' ? "pgm"
                                                  : "ppm";
    return {};
}

// The size and bytes a pixel of an embedded PNG, as Qt's reader would
// decode it; nothing for other data.
std::optional<std::pair<QSize, int>> EmbeddedPng(const QByteArray& head) {
    if (!head.startsWith(PngSignature) || head.size() < 26 || head.mid(12, 4) != "IHDR")
        return std::nullopt;
    const QSize size(int(std::min<quint32>(Be32(head, 16), INT_MAX)),
                     int(std::min<quint32>(Be32(head, 20), INT_MAX)));
    return std::make_pair(size, head[24] == 16 ? 8 : 4);
}

struct Claim {
    QSize Size;
    int BytesPerPixel = 4;
};

// The bytes of a picture's pixels; past the largest picture, a number past
// every bound that does not overflow.
qint64 PixelBytes(QSize size, qint64 bitsPerPixel) {
    return std::min(qint64(size.width()) * size.height(), MaxPicturePixels + 1) * bitsPerPixel / 8;
}

// The largest image a file of icons holds (ICO, CUR, ICNS): the reader's
// size is that of the directory, which an embedded PNG may contradict.
std::optional<Claim> LargestIcon(QIODevice& device, const QByteArray& format) {
    std::optional<Claim> largest;
    const auto consider = [&](QSize size, int bytesPerPixel) {
        if (!largest || PixelBytes(size, 8 * bytesPerPixel) >
                            PixelBytes(largest->Size, 8 * largest->BytesPerPixel))
            largest = Claim{size, bytesPerPixel};
    };
    if (format == "ico" || format == "cur") {
        const QByteArray directory = ReadAt(device, 0, 6 + 16 * 256);
        const int count = int(std::min<quint32>(Le16(directory, 4), 256));
        for (int i = 0; i < count; ++i) {
            const quint32 offset = Le32(directory, 6 + 16 * i + 12);
            const QByteArray data = ReadAt(device, offset, 32);
            if (const auto png = EmbeddedPng(data)) {
                consider(png->first, png->second);
            } else if (data.size() >= 16) {
                const qint64 width = qint32(Le32(data, 4));
                const qint64 height = qint32(Le32(data, 8)) / 2;
                consider(QSize(int(std::clamp<qint64>(std::abs(width), 0, INT_MAX)),
                               int(std::clamp<qint64>(std::abs(height), 0, INT_MAX))),
                         4);
            }
        }
    } else if (format == "icns") {
        const qint64 end = device.size();
        qint64 at = 8;
        for (int i = 0; i < 1000 && at + 8 <= end; ++i) {
            const QByteArray entry = ReadAt(device, at, 8 + 26);
            const quint32 length = Be32(entry, 4);
            if (length < 8)
                break;
            if (const auto png = EmbeddedPng(entry.mid(8)))
                consider(png->first, png->second);
            at += length;
        }
    }
    return largest;
}

// Whether a Targa file is long enough for the pixels its header claims: the
// reader walks every pixel of that size even past the end of a short file.
// The header is read from the start of the file, wherever the reader left
// the device.
bool TargaHoldsItsPixels(QIODevice& device, QSize size) {
    const QByteArray header = ReadAt(device, 0, 18);
    if (header.size() < 18)
        return false;
    const auto byte = [&](int i) { return qint64(uchar(header[i])); };
    const qint64 bytesPerPixel = std::max<qint64>(1, (byte(16) + 7) / 8);
    const qint64 palette = byte(1) != 0 ? (byte(5) | byte(6) << 8) * ((byte(7) + 7) / 8) : 0;
    qint64 available = device.size() - 18 - byte(0) - palette;
    if (ReadAt(device, device.size() - 18, 18) == QByteArray("TRUEVISION-XFILE.\0", 18))
        available -= 26; // the footer
    const qint64 pixels = qint64(size.width()) * size.height();
    // Run-length packets hold at most 128 pixels, each with a byte of its own.
    const qint64 needed =
        (byte(2) & 8) != 0 ? (pixels + 127) / 128 * (1 + bytesPerPixel) : pixels * bytesPerPixel;
    return available >= needed;
}

// Whether an uncompressed bitmap holds the rows its header claims (the last
// one may lack its padding). Run-length bitmaps are not bounded by their
// length.
bool BitmapHoldsItsPixels(QIODevice& device) {
    const QByteArray header = ReadAt(device, 0, 54);
    const qint64 dataOffset = Le32(header, 10);
    const quint32 headerSize = Le32(header, 14);
    qint64 width, height, bits, compression = 0;
    if (headerSize == 12) {
        width = Le16(header, 18);
        height = Le16(header, 20);
        bits = Le16(header, 24);
    } else if (headerSize >= 40) {
        width = qint32(Le32(header, 18));
        height = qint32(Le32(header, 22));
        bits = Le16(header, 28);
        compression = Le32(header, 30);
    } else {
        return true;
    }
    if (compression != 0 && compression != 3 && compression != 6)
        return true;
    width = std::abs(width);
    height = std::abs(height);
    if (width == 0 || height == 0)
        return true;
    const qint64 stride = (width * bits + 31) / 32 * 4;
    const qint64 needed = stride * (height - 1) + (width * bits + 7) / 8;
    return device.size() - dataOffset >= needed;
}

// An uncompressed 24-bit bitmap, which is read a row at a time here rather
// than whole by Qt's reader: where its rows start, their stride, and whether
// the first row stored is the bottom one.
struct BitmapRows {
    qint64 Offset = 0;
    qint64 Stride = 0;
    QSize Size;
    bool BottomUp = true;
};

std::optional<BitmapRows> PlainBitmap(QIODevice& device) {
    const QByteArray header = ReadAt(device, 0, 54);
    if (header.size() < 54 || !header.startsWith("BM"))
        return std::nullopt;
    const quint32 headerSize = Le32(header, 14);
    if (headerSize != 40 && headerSize != 108 && headerSize != 124)
        return std::nullopt;
    const qint64 width = qint32(Le32(header, 18)), height = qint32(Le32(header, 22));
    if (Le16(header, 26) != 1 || Le16(header, 28) != 24 || Le32(header, 30) != 0 || width <= 0 ||
        height == 0 || height == INT_MIN)
        return std::nullopt;
    BitmapRows rows;
    rows.Offset = Le32(header, 10);
    rows.Size = QSize(int(width), int(std::abs(height)));
    rows.BottomUp = height > 0;
    rows.Stride = (width * 24 + 31) / 32 * 4;
    if (rows.Offset < 14 + qint64(headerSize))
        return std::nullopt;
    return rows;
}

// The rows of a plain bitmap, top first, as RGB.
QString ReadBitmapRows(QIODevice& device, const BitmapRows& bitmap, PixelSink& sink) {
    if (const QString why = sink.Begin(bitmap.Size); !why.isEmpty())
        return why;
    const int width = bitmap.Size.width(), height = bitmap.Size.height();
    const qint64 rowBytes = 3 * qint64(width); // the last row may lack its padding
    std::vector<uchar> row(static_cast<size_t>(rowBytes));
    for (int y = 0; y < height; ++y) {
        const qint64 stored = bitmap.BottomUp ? height - 1 - y : y;
        if (!device.seek(bitmap.Offset + stored * bitmap.Stride) ||
            device.read(reinterpret_cast<char*>(row.data()), rowBytes) != rowBytes)
            return QStringLiteral(" ");
        uchar* target = sink.Row();
        const uchar* bgr = row.data();
        for (int x = 0; x < width; ++x, bgr += 3, target += 3) {
            target[0] = bgr[2];
            target[1] = bgr[1];
            target[2] = bgr[0];
        }
        sink.Push();
        if (sink.Stopped())
            return StoppedReading();
    }
    return QString();
}

// Whether a portable any-map holds the samples its header claims: binary
// ones their bytes, plain-text ones at least a character a sample.
bool AnymapHoldsItsPixels(QIODevice& device) {
    const QByteArray head = ReadAt(device, 0, 4096);
    if (head.size() < 2 || head[0] != 'P')
        return true;
    const char kind = head[1];
    const int fields = kind == '1' || kind == '4' ? 2 : 3;
    qint64 values[3] = {0, 0, 0};
    int at = 2;
    for (int field = 0; field < fields; ++field) {
        // Blanks and comments, then digits.
        while (at < head.size()) {
            if (head[at] == '#') {
                while (at < head.size() && head[at] != '\n')
                    ++at;
            } else if (QByteArrayView(" \t\r\n").contains(head[at])) {
                ++at;
            } else {
                break;
            }
        }
        if (at >= head.size() || head[at] < '0' || head[at] > '9')
            return true; // the reader refuses it
        while (at < head.size() && head[at] >= '0' && head[at] <= '9' && values[field] < 1e9)
            values[field] = values[field] * 10 + (head[at++] - '0');
    }
    ++at; // one blank ends the header
    const qint64 width = values[0], height = values[1];
    const qint64 sampleBytes = fields == 3 && values[2] > 255 ? 2 : 1;
    qint64 needed = 0;
    switch (kind) {
    case '1':
        needed = width * height;
        break;
    case '2':
        needed = width * height;
        break;
    case '3':
        needed = 3 * width * height;
        break;
    case '4':
        needed = (width + 7) / 8 * height;
        break;
    case '5':
        needed = width * height * sampleBytes;
        break;
    case '6':
        needed = 3 * width * height * sampleBytes;
        break;
    default:
        return true;
    }
    return device.size() - at >= needed;
}

// The image turned upright by its orientation tag, as Qt's reader turns it:
// mirrored and flipped first, then turned a quarter clockwise.
QImage Upright(QImage image, QImageIOHandler::Transformations orientation) {
    if (orientation == QImageIOHandler::TransformationNone || image.isNull())
        return image;
    if (orientation == QImageIOHandler::TransformationRotate270)
        return Rotated(image, 90);
    if (orientation & QImageIOHandler::TransformationMirror)
        image = Flipped(image, FlipDirection::Horizontal);
    if (orientation & QImageIOHandler::TransformationFlip)
        image = Flipped(image, FlipDirection::Vertical);
    if (orientation & QImageIOHandler::TransformationRotate90)
        image = Rotated(image, -90);
    return image;
}

// Qt's transformation for an Exif orientation from 1 to 8.
QImageIOHandler::Transformations ExifTransformation(int orientation) {
    using T = QImageIOHandler;
    static const T::Transformation transformations[] = {T::TransformationNone,
                                                        T::TransformationMirror,
                                                        T::TransformationRotate180,
                                                        T::TransformationFlip,
                                                        T::TransformationFlipAndRotate90,
                                                        T::TransformationRotate90,
                                                        T::TransformationMirrorAndRotate90,
                                                        T::TransformationRotate270};
    return orientation >= 1 && orientation <= 8 ? transformations[orientation - 1]
                                                : T::TransformationNone;
}

// The level of the pyramid of a stored image that the request keeps: the
// one that serves its cover, turned as stored.
int KeptLevel(const PictureRequest& request, QSize stored, QSize uprightFull, bool quarter) {
    if (!request.Cover)
        return 0;
    QSize cover = request.Cover(uprightFull);
    if (quarter)
        cover.transpose();
    return PyramidLevelFor(PyramidSizes(stored), cover);
}

// Rows of the picture as they arrive, into the level the request keeps.
class LevelSink : public PixelSink {
public:
    LevelSink(const PictureRequest& request, bool quarter) : Request(request), Quarter(quarter) {}
    // Asked with the stored size before the rows: a refusal stops the read.
    std::function<QString(QSize)> Check;
    QSize UprightFull; // when the rows are of a reduced decode
    QSize Size;        // the size of the rows

    QString Begin(QSize size) override {
        Size = size;
        if (Check) {
            if (const QString why = Check(size); !why.isEmpty())
                return why;
        }
        const QSize full =
            UprightFull.isValid() ? UprightFull : (Quarter ? size.transposed() : size);
        Builder.emplace(size, KeptLevel(Request, size, full, Quarter));
        if (!Builder->Ok())
            return QStringLiteral("out of memory");
        return QString();
    }
    uchar* Row() override { return Builder->NextRow(); }
    void Push() override {
        Builder->Push();
        const int rows = Builder->Rows();
        if (Request.Progress && (rows % 64 == 0 || rows == Size.height()))
            Stop = Request.Progress(rows, Size.height());
    }
    bool Stopped() const override { return Stop; }
    QImage Take() { return Builder ? Builder->Take() : QImage(); }
    std::vector<QImage> TakeBelow() {
        return Builder ? Builder->TakeBelow() : std::vector<QImage>();
    }

private:
    const PictureRequest& Request;
    bool Quarter;
    bool Stop = false;
    std::optional<LevelBuilder> Builder;
};

// A decoded image into the level the request keeps: the image itself (in
// RGB888) when that is the picture, else its rows in strips, with the levels
// below it.
QImage KeptFromImage(const QImage& image, const PictureRequest& request,
                     std::vector<QImage>& below) {
    const int level = KeptLevel(request, image.size(), image.size(), false);
    if (level == 0)
        return ToRgb888OnWhite(image);
    LevelBuilder builder(image.size(), level);
    if (!builder.Ok())
        return {};
    constexpr int Strip = 64;
    for (int y = 0; y < image.height(); y += Strip) {
        const QImage strip =
            ToRgb888OnWhite(image.copy(0, y, image.width(), std::min(Strip, image.height() - y)));
        if (strip.isNull())
            return {};
        for (int row = 0; row < strip.height(); ++row) {
            std::copy_n(strip.constScanLine(row), 3 * image.width(), builder.NextRow());
            builder.Push();
        }
    }
    below = builder.TakeBelow();
    return builder.Take();
}

// What libheif holds of a picture it decodes: its planes and the RGB.
constexpr int HeifBytesPerPixel = 5;

QString TooLarge(QSize size) {
    return QStringLiteral("%1x%2 pixels is too large").arg(size.width()).arg(size.height());
}

// A picture decoded whole, over MaxWholePictureBytes.
QString WholeTooLarge(const QByteArray& format, QSize size, int bytesPerPixel) {
    return QStringLiteral("%1x%2 pixels is too large for a %3 picture: at most %4 megapixels")
        .arg(size.width())
        .arg(size.height())
        .arg(QString::fromLatin1(format).toUpper())
        .arg(MaxWholePictureBytes / bytesPerPixel / 1000000);
}

bool TooManyPixels(QSize size) {
    return qint64(size.width()) * size.height() > MaxPicturePixels;
}

} // namespace

QImage ToRgb888OnWhite(const QImage& image) {
    if (image.isNull())
        return {};
    if (image.format() == QImage::Format_RGB888)
        return image;
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB888);
    QImage flat = NewRgb888(image.width(), image.height());
    if (flat.isNull())
        return flat;
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(0, 0, image);
    painter.end();
    return flat;
}

PictureLoad LoadPicture(QIODevice& device, const QString& name, const PictureRequest& request) {
    const auto failure = [&](const QString& why) {
        PictureLoad result;
        const QString reason = why.trimmed();
        result.Error = reason.isEmpty()
                           ? QStringLiteral("Cannot read picture %1").arg(name)
                           : QStringLiteral("Cannot read picture %1: %2").arg(name, reason);
        return result;
    };
    const auto refused = [](const QString& why) {
        PictureLoad result;
        result.Error = why;
        return result;
    };
    const auto stopped = [&] {
        PictureLoad result;
        result.Error = QStringLiteral("Reading %1 stopped").arg(name);
        result.Stopped = true;
        return result;
    };
    if (!device.isOpen() && !device.open(QIODevice::ReadOnly))
        return failure(QString());
    // The format is told from the content where it has a signature, so that
    // only its reader is loaded; the extension, in any case, names the rest.
    const QByteArray head = ReadAt(device, device.pos(), 64);
    QByteArray format = FormatFromContent(head);
    if (format.isEmpty())
        format = QFileInfo(name).suffix().toLower().toLatin1();

    if (format == "png") {
        // The samples to inflate count, not only the pixels: 16-bit ones
        // and transparency take up to eight bytes a pixel.
        if (const auto png = EmbeddedPng(head)) {
            static const int Channels[] = {1, 0, 3, 1, 2, 0, 4};
            const int type = uchar(head[25]);
            const qint64 bits = qint64(type < 7 ? Channels[type] : 4) * uchar(head[24]);
            if (PixelBytes(png->first, bits) > MaxPictureBytes)
                return failure(TooLarge(png->first));
        }
    }
    if (format == "png" || format == "heif") {
        // The picture's own readers: its size is asked before any pixel.
        QString tooLarge, refusal;
        const auto check = [&](QSize size) {
            if (TooManyPixels(size))
                return tooLarge = TooLarge(size);
            if (format == "heif" &&
                qint64(size.width()) * size.height() * HeifBytesPerPixel > MaxWholePictureBytes)
                return tooLarge = WholeTooLarge("HEIF", size, HeifBytesPerPixel);
            if (request.Refusal)
                refusal = request.Refusal(size);
            return refusal;
        };
        LevelSink sink(request, false);
        QString error;
        if (format == "png") {
            sink.Check = check;
            error = DecodePng(device, sink);
        } else {
            error = DecodeHeif(device.readAll(), check, sink);
        }
        if (!tooLarge.isEmpty())
            return failure(tooLarge);
        if (!refusal.isEmpty())
            return refused(refusal);
        if (sink.Stopped())
            return stopped();
        if (!error.isEmpty())
            return failure(error);
        PictureLoad result;
        result.Image = sink.Take();
        result.Below = sink.TakeBelow();
        result.FullSize = sink.Size;
        if (result.Image.isNull())
            return failure(QString());
        return result;
    }

    // Straight into RGB888, row by row: Qt's reader would make a 32-bit
    // image first and the conversion would cost more than the decoding.
    // Given a target width, libjpeg decodes at 1/2, 1/4 or 1/8 in a
    // fraction of the time; the reduction stays at least as wide as the
    // target, upright.
    const auto decodeJpeg = [&](QSize upright, QImageIOHandler::Transformations orientation) {
        int denom = 1;
        if (request.TargetWidth > 0) {
            while (denom < 8 && upright.width() / (denom * 2) >= request.TargetWidth)
                denom *= 2;
        }
        LevelSink sink(request, orientation & QImageIOHandler::TransformationRotate90);
        sink.UprightFull = upright;
        // From the device a block at a time: the file is never whole in
        // memory.
        if (!device.seek(0))
            return failure(QString());
        const QString error = DecodeJpeg(device, denom, sink);
        if (sink.Stopped())
            return stopped();
        if (!error.isEmpty())
            return failure(error);
        PictureLoad result;
        result.Image = Upright(sink.Take(), orientation);
        // The levels below are of the rows as stored.
        if (orientation == QImageIOHandler::TransformationNone)
            result.Below = sink.TakeBelow();
        result.FullSize = upright;
        if (result.Image.isNull())
            return failure(QStringLiteral("out of memory"));
        return result;
    };
    if (format == "jpeg" && !device.isSequential()) {
        // A plain header is read here: Qt's reader would load every image
        // plugin to tell the size and orientation.
        // The markers before the first scan are in the file's first bytes,
        // unless it holds large metadata.
        constexpr qint64 HeaderBytes = qint64(1) << 20;
        std::optional<JpegHeader> header = ReadJpegHeader(ReadAt(device, 0, HeaderBytes));
        if (!header && device.size() > HeaderBytes) {
            if (!device.seek(0))
                return failure(QString());
            header = ReadJpegHeader(device.readAll());
        }
        if (header) {
            if (TooManyPixels(header->Size))
                return failure(TooLarge(header->Size));
            const QImageIOHandler::Transformations orientation =
                ExifTransformation(header->Orientation);
            const QSize upright = orientation & QImageIOHandler::TransformationRotate90
                                      ? header->Size.transposed()
                                      : header->Size;
            if (request.Refusal) {
                if (const QString why = request.Refusal(upright); !why.isEmpty())
                    return refused(why);
            }
            return decodeJpeg(upright, orientation);
        }
        if (!device.seek(0))
            return failure(QString());
    }

    // The extension is a hint: a file whose content is of another kind is
    // read by its content, as a file name would be.
    QImageReader reader(&device, format);
    if (!reader.format().isEmpty() && !reader.canRead()) {
        reader.setDevice(nullptr);
        if (!device.isSequential())
            device.seek(0);
        reader.setFormat(QByteArray());
        reader.setDevice(&device);
    }
    reader.setAutoTransform(true);
    if (!reader.canRead())
        return failure(QString());
    format = reader.format();
    const bool jpeg = format == "jpeg" || format == "jpg" || format == "jpe" || format == "jfif";
    QSize size = reader.size();
    // Qt's reader gives a bitmap stored top row first a negative height.
    if (format == "bmp" && size.width() > 0 && size.height() < 0 && size.height() > INT_MIN)
        size.setHeight(-size.height());
    if (size.isValid() && TooManyPixels(size))
        return failure(TooLarge(size));
    const bool quarter = reader.transformation() & QImageIOHandler::TransformationRotate90;
    const QSize upright = quarter ? size.transposed() : size;
    if (!device.isSequential()) {
        // What the header claims, checked against what the file holds.
        if (format == "ico" || format == "cur" || format == "icns") {
            if (const auto icon = LargestIcon(device, format)) {
                if (TooManyPixels(icon->Size) ||
                    PixelBytes(icon->Size, 8 * icon->BytesPerPixel) > MaxPictureBytes)
                    return failure(TooLarge(icon->Size));
            }
        }
        const bool whole =
            size.isValid() &&
            (format == "tga"   ? TargaHoldsItsPixels(device, size)
             : format == "bmp" ? BitmapHoldsItsPixels(device)
             : format == "pbm" || format == "pgm" || format == "ppm" ? AnymapHoldsItsPixels(device)
                                                                     : true);
        if (!whole)
            return failure(QStringLiteral("the file is too short for its pixels"));
    }
    const std::optional<BitmapRows> bitmap =
        format == "bmp" && size.isValid() && !device.isSequential() ? PlainBitmap(device)
                                                                    : std::nullopt;
    if (size.isValid() && !jpeg && !bitmap) {
        // The bytes Qt's reader will decode into: 16-bit samples take eight a
        // pixel.
        const QImage::Format decoded = reader.imageFormat();
        const int depth =
            decoded == QImage::Format_Invalid ? 32 : QImage::toPixelFormat(decoded).bitsPerPixel();
        if (qint64(size.width()) * size.height() * std::max(depth, 8) / 8 > MaxPictureBytes)
            return failure(TooLarge(size));
        const int bytesPerPixel = std::max(depth, 8) / 8 * (format == "gif" ? 2 : 1);
        // A GIF's frames are drawn on its logical screen, which the reader
        // makes whole whatever the size of the first frame.
        QSize whole = size;
        if (format == "gif") {
            const QSize screen(int(Le16(head, 6)), int(Le16(head, 8)));
            if (qint64(screen.width()) * screen.height() > qint64(size.width()) * size.height())
                whole = screen;
        }
        if (qint64(whole.width()) * whole.height() * bytesPerPixel > MaxWholePictureBytes)
            return failure(WholeTooLarge(format, whole, bytesPerPixel));
    }
    QSize checked;
    if (size.isValid() && request.Refusal) {
        checked = upright;
        if (const QString why = request.Refusal(checked); !why.isEmpty())
            return refused(why);
    }
    if (bitmap) {
        reader.setDevice(nullptr);
        LevelSink sink(request, false);
        const QString error = ReadBitmapRows(device, *bitmap, sink);
        if (sink.Stopped())
            return stopped();
        if (!error.isEmpty())
            return failure(error);
        PictureLoad result;
        result.Image = sink.Take();
        result.Below = sink.TakeBelow();
        result.FullSize = bitmap->Size;
        if (result.Image.isNull())
            return failure(QStringLiteral("out of memory"));
        return result;
    }
    if (jpeg && size.isValid()) {
        const QImageIOHandler::Transformations orientation = reader.transformation();
        reader.setDevice(nullptr);
        return decodeJpeg(upright, orientation);
    }
    // A picture whose header reads but whose pixels do not is as unreadable
    // as any other: one message for all.
    QImage image = reader.read();
    if (image.isNull())
        return failure(QString());
    if (request.Progress && request.Progress(image.height(), image.height()))
        return stopped();
    PictureLoad result;
    result.FullSize = image.size();
    // A header that gave no size, or another one than the pixels have.
    if (request.Refusal && result.FullSize != checked) {
        if (const QString why = request.Refusal(result.FullSize); !why.isEmpty())
            return refused(why);
    }
    result.Image = KeptFromImage(image, request, result.Below);
    if (result.Image.isNull())
        return failure(QString());
    return result;
}

PictureLoad LoadPicture(const QString& path, const PictureRequest& request) {
    // The reader opens the file; one it cannot open is reported as unreadable.
    QFile file(path);
    return LoadPicture(file, QFileInfo(path).fileName(), request);
}

PictureLoad LoadPicture(const QString& path, int targetWidth) {
    PictureRequest request;
    request.TargetWidth = targetWidth;
    return LoadPicture(path, request);
}

} // namespace tg
