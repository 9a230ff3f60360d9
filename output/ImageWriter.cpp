#include "output/ImageWriter.h"

#include "common/AppError.h"
#include "common/SafeFile.h"
#include "output/OutputTypes.h"

#include <QBuffer>
#include <QImageWriter>
#include <algorithm>
#include <array>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>
#include <limits>
#include <memory>
#include <png.h>
#include <vector>

namespace tg {

QByteArray ImageFormatFor(const QString& path) {
    const QString withDot = ReplaceExtension(path, QString());
    if (withDot.size() >= path.size())
        return {};
    const QByteArray extension = path.mid(withDot.size() + 1).toLower().toLatin1();
    if (extension.isEmpty())
        return {};
    if (extension == "jpg" || extension == "jpeg" || extension == "jpe" || extension == "jif")
        return "jpeg";
    if (extension == "gif")
        return "gif";
    if (QImageWriter::supportedImageFormats().contains(extension))
        return extension;
    return {};
}

int StripRows(int width) {
    return std::max(1, (4 << 20) / (4 * std::max(1, width)));
}

namespace {

// The resolution written into the headers: the source image's, or a new
// image's for a drawn one.
struct Resolution {
    int X, Y;
};

Resolution ResolutionOf(const QImage& image) {
    if (!image.isNull())
        return {image.dotsPerMeterX(), image.dotsPerMeterY()};
    const QImage fresh(1, 1, QImage::Format_RGB32);
    return {fresh.dotsPerMeterX(), fresh.dotsPerMeterY()};
}

// The rows of a strip as RGB triples, in a buffer kept from strip to strip.
void ToRgb(const QImage& strip, QImage& rgb) {
    if (strip.format() == QImage::Format_RGB888) {
        rgb = strip;
        return;
    }
    if (strip.format() != QImage::Format_RGB32) {
        rgb = strip.convertToFormat(QImage::Format_RGB888);
        return;
    }
    if (rgb.width() != strip.width() || rgb.height() < strip.height() ||
        rgb.format() != QImage::Format_RGB888 || !rgb.isDetached())
        rgb = QImage(strip.width(), strip.height(), QImage::Format_RGB888);
    if (rgb.isNull())
        return;
    const int width = strip.width(), height = strip.height();
    for (int y = 0; y < height; ++y) {
        const QRgb* s = reinterpret_cast<const QRgb*>(strip.constScanLine(y));
        uchar* d = rgb.scanLine(y);
        for (int x = 0; x < width; ++x, d += 3) {
            d[0] = uchar(s[x] >> 16);
            d[1] = uchar(s[x] >> 8);
            d[2] = uchar(s[x]);
        }
    }
}

// Walks the image a strip at a time, top to bottom: the strip that holds a
// row, of StripRows rows.
class StripCursor {
protected:
    explicit StripCursor(const StripImage& image) : Image(image), Step(StripRows(image.Width)) {}
    // Moves to the strip of row y; false when it is the strip held already.
    bool MoveTo(int y) {
        if (y >= Top && y < Top + Rows)
            return false;
        Top = y - y % Step;
        Rows = std::min(Step, Image.Height - Top);
        return true;
    }

    const StripImage& Image;
    int Step, Top = 0, Rows = 0;
};

// Every row as RGB triples.
class RgbRows : StripCursor {
public:
    explicit RgbRows(const StripImage& image) : StripCursor(image) {}
    const uchar* Row(int y) {
        if (MoveTo(y)) {
            QImage strip = Image.Strip(Top, Rows);
            if (strip.isNull())
                return nullptr;
            ToRgb(strip, Rgb);
        }
        return Rgb.isNull() ? nullptr : Rgb.constScanLine(y - Top);
    }

private:
    QImage Rgb;
};

// Every row as 32-bit pixels (0xffRRGGBB).
class PixelRows : StripCursor {
public:
    explicit PixelRows(const StripImage& image) : StripCursor(image) {}
    const QRgb* Row(int y) {
        if (MoveTo(y)) {
            // The strip held is let go first, so a drawn image reuses its buffer.
            Strip = QImage();
            Strip = Image.Strip(Top, Rows);
            if (!Strip.isNull() && Strip.format() != QImage::Format_RGB32)
                Strip = Strip.convertToFormat(QImage::Format_RGB32);
            if (Strip.isNull())
                return nullptr;
            Bits = Strip.constBits();
            Stride = Strip.bytesPerLine();
        }
        return reinterpret_cast<const QRgb*>(Bits + qsizetype(y - Top) * Stride);
    }

private:
    QImage Strip;
    const uchar* Bits = nullptr;
    qsizetype Stride = 0;
};

bool Put(QIODevice& device, const char* data, qint64 length) {
    return device.write(data, length) == length;
}

// ---- BMP: 24 bits a pixel, bottom row first, as Qt writes it.

void PutLe(QByteArray& bytes, quint32 value, int size) {
    for (int i = 0; i < size; ++i)
        bytes += char((value >> (8 * i)) & 0xFF);
}

bool WriteBmp(QIODevice& device, const StripImage& image, Resolution resolution) {
    const qint64 rowBytes = ((qint64(image.Width) * 24 + 31) / 32) * 4;
    const qint64 imageBytes = rowBytes * image.Height;
    if (54 + imageBytes > 0xFFFFFFFFLL)
        return false;
    QByteArray header;
    header += "BM";
    PutLe(header, quint32(54 + imageBytes), 4);
    PutLe(header, 0, 4);
    PutLe(header, 54, 4);
    PutLe(header, 40, 4);
    PutLe(header, quint32(image.Width), 4);
    PutLe(header, quint32(image.Height), 4);
    PutLe(header, 1, 2);
    PutLe(header, 24, 2);
    PutLe(header, 0, 4);
    PutLe(header, quint32(imageBytes), 4);
    PutLe(header, quint32(resolution.X), 4);
    PutLe(header, quint32(resolution.Y), 4);
    PutLe(header, 0, 4);
    PutLe(header, 0, 4);
    if (!Put(device, header.constData(), header.size()))
        return false;
    // Strips from the bottom up, each written from its last row.
    const int step = StripRows(image.Width);
    std::vector<char> buffer;
    for (int end = image.Height; end > 0; end -= step) {
        const int top = std::max(0, end - step), rows = end - top;
        QImage strip;
        ToRgb(image.Strip(top, rows), strip);
        if (strip.isNull())
            return false;
        buffer.assign(size_t(rowBytes * rows), 0);
        for (int r = 0; r < rows; ++r) {
            const uchar* p = strip.constScanLine(rows - 1 - r);
            char* d = buffer.data() + rowBytes * r;
            for (int x = 0; x < image.Width; ++x, p += 3, d += 3) {
                d[0] = char(p[2]);
                d[1] = char(p[1]);
                d[2] = char(p[0]);
            }
        }
        if (!Put(device, buffer.data(), qint64(buffer.size())))
            return false;
    }
    return true;
}

// ---- PNG: libpng with a fast zlib level and one filter for every row.

void PngWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* device = static_cast<QIODevice*>(png_get_io_ptr(png));
    if (!Put(*device, reinterpret_cast<const char*>(data), qint64(length)))
        png_error(png, "write");
}
void PngFlush(png_structp) {}
void PngError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void PngWarning(png_structp, png_const_charp) {}

// libpng reports failures by a long jump; each call that may fail is made
// from a frame of its own that holds no object to destroy.
bool PngStart(png_structp png, png_infop info, QIODevice* device, const StripImage& image,
              Resolution resolution) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, device, PngWrite, PngFlush);
    png_set_IHDR(png, info, png_uint_32(image.Width), png_uint_32(image.Height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (resolution.X > 0 && resolution.Y > 0)
        png_set_pHYs(png, info, png_uint_32(resolution.X), png_uint_32(resolution.Y),
                     PNG_RESOLUTION_METER);
    // Glyphs on a plain background: unfiltered rows compress as well as
    // filtered ones, and the fastest level costs a fraction of the default.
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(png, info);
    return true;
}
bool PngRow(png_structp png, const uchar* row) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_write_row(png, row);
    return true;
}
bool PngEnd(png_structp png, png_infop info) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_write_end(png, info);
    return true;
}

bool WritePng(QIODevice& device, const StripImage& image, Resolution resolution) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    bool ok = info != nullptr && PngStart(png, info, &device, image, resolution);
    RgbRows rows(image);
    for (int y = 0; ok && y < image.Height; ++y) {
        const uchar* row = rows.Row(y);
        ok = row != nullptr && PngRow(png, row);
    }
    ok = ok && PngEnd(png, info);
    png_destroy_write_struct(&png, &info);
    return ok;
}

// ---- JPEG: libjpeg with the settings of Qt's encoder (quality 75, the
// resolution in dots per inch or per centimetre, whichever is exact).

struct JpegError {
    jpeg_error_mgr Manager;
    std::jmp_buf Jump;
};

void JpegFail(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->Jump, 1);
}
void JpegMessage(j_common_ptr) {}

struct JpegSink {
    jpeg_destination_mgr Manager;
    QIODevice* Device;
    std::array<JOCTET, 65536> Buffer;
    bool Failed = false;
};

void JpegInit(j_compress_ptr info) {
    auto* sink = reinterpret_cast<JpegSink*>(info->dest);
    sink->Manager.next_output_byte = sink->Buffer.data();
    sink->Manager.free_in_buffer = sink->Buffer.size();
}
boolean JpegEmpty(j_compress_ptr info) {
    auto* sink = reinterpret_cast<JpegSink*>(info->dest);
    if (!Put(*sink->Device, reinterpret_cast<const char*>(sink->Buffer.data()),
             qint64(sink->Buffer.size())))
        sink->Failed = true;
    JpegInit(info);
    return TRUE;
}
void JpegTerm(j_compress_ptr info) {
    auto* sink = reinterpret_cast<JpegSink*>(info->dest);
    const qint64 length = qint64(sink->Buffer.size() - sink->Manager.free_in_buffer);
    if (!Put(*sink->Device, reinterpret_cast<const char*>(sink->Buffer.data()), length))
        sink->Failed = true;
}

bool JpegCreate(jpeg_compress_struct* info, JpegError* error) {
    if (setjmp(error->Jump))
        return false;
    jpeg_create_compress(info);
    return true;
}
bool JpegStart(jpeg_compress_struct* info, JpegError* error, const StripImage& image,
               Resolution resolution) {
    if (setjmp(error->Jump))
        return false;
    info->image_width = JDIMENSION(image.Width);
    info->image_height = JDIMENSION(image.Height);
    info->input_components = 3;
    info->in_color_space = JCS_RGB;
    jpeg_set_defaults(info);
    const double inchX = resolution.X * 2.54 / 100.0, inchY = resolution.Y * 2.54 / 100.0;
    const double diffInch = std::abs(inchX - qRound(inchX)) + std::abs(inchY - qRound(inchY));
    const double diffCm = (std::abs(resolution.X / 100.0 - qRound(resolution.X / 100.0)) +
                           std::abs(resolution.Y / 100.0 - qRound(resolution.Y / 100.0))) *
                          2.54;
    if (diffInch < diffCm) {
        info->density_unit = 1;
        info->X_density = UINT16(qRound(inchX));
        info->Y_density = UINT16(qRound(inchY));
    } else {
        info->density_unit = 2;
        info->X_density = UINT16((resolution.X + 50) / 100);
        info->Y_density = UINT16((resolution.Y + 50) / 100);
    }
    jpeg_set_quality(info, 75, TRUE);
    info->optimize_coding = FALSE;
    info->smoothing_factor = 0;
    jpeg_start_compress(info, TRUE);
    return true;
}
bool JpegRow(jpeg_compress_struct* info, JpegError* error, const uchar* row) {
    if (setjmp(error->Jump))
        return false;
    JSAMPROW rows[1] = {const_cast<JSAMPLE*>(row)};
    jpeg_write_scanlines(info, rows, 1);
    return true;
}
bool JpegEnd(jpeg_compress_struct* info, JpegError* error) {
    if (setjmp(error->Jump))
        return false;
    jpeg_finish_compress(info);
    return true;
}

bool WriteJpeg(QIODevice& device, const StripImage& image, Resolution resolution) {
    if (image.Width > JPEG_MAX_DIMENSION || image.Height > JPEG_MAX_DIMENSION)
        return false;
    jpeg_compress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.Manager);
    error.Manager.error_exit = JpegFail;
    error.Manager.output_message = JpegMessage;
    if (!JpegCreate(&info, &error)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    auto sink = std::make_unique<JpegSink>();
    sink->Device = &device;
    sink->Manager.init_destination = JpegInit;
    sink->Manager.empty_output_buffer = JpegEmpty;
    sink->Manager.term_destination = JpegTerm;
    info.dest = &sink->Manager;
    bool ok = JpegStart(&info, &error, image, resolution);
    RgbRows rows(image);
    for (int y = 0; ok && y < image.Height && !sink->Failed; ++y) {
        const uchar* row = rows.Row(y);
        ok = row != nullptr && JpegRow(&info, &error, row);
    }
    ok = ok && !sink->Failed && JpegEnd(&info, &error) && !sink->Failed;
    jpeg_destroy_compress(&info);
    return ok;
}

// ---- GIF: a palette of at most 256 colours, LZW-coded.

using Rgb = std::array<int, 3>;

Rgb Unpack(quint32 colour) {
    return {int(colour >> 16), int((colour >> 8) & 0xFF), int(colour & 0xFF)};
}

// The colours of the image at 5 bits a channel: how many pixels fall into
// each cell and the sum of their colours, and the exact colours while there
// are no more than 256.
class ColourCount {
public:
    static constexpr int Cells = 1 << 15;
    // Per cell: the pixels and the sums of their red, green and blue.
    std::vector<std::array<quint64, 4>> Cell = std::vector<std::array<quint64, 4>>(Cells);
    std::vector<quint32> Exact; // sorted; valid while Few
    bool Few = true;

    void AddRun(quint32 colour, quint64 run) {
        const int cell =
            int(((colour >> 9) & 0x7C00) | ((colour >> 6) & 0x3E0) | ((colour >> 3) & 0x1F));
        auto& sum = Cell[size_t(cell)];
        sum[0] += run;
        sum[1] += run * (colour >> 16);
        sum[2] += run * ((colour >> 8) & 0xFF);
        sum[3] += run * (colour & 0xFF);
        if (Few && colour != LastExact) {
            LastExact = colour;
            const auto at = std::lower_bound(Exact.begin(), Exact.end(), colour);
            if (at == Exact.end() || *at != colour) {
                if (Exact.size() == 256) {
                    Few = false;
                    Exact.clear();
                } else {
                    Exact.insert(at, colour);
                }
            }
        }
    }
    void AddRow(const QRgb* p, int width) {
        int x = 0;
        while (x < width) {
            const quint32 colour = p[x] & 0xFFFFFF;
            int end = x + 1;
            while (end < width && (p[end] & 0xFFFFFF) == colour)
                ++end;
            AddRun(colour, quint64(end - x));
            x = end;
        }
    }

private:
    quint32 LastExact = 0xFFFFFFFFu;
};

// One box of the colour space for the median cut: a range of entries, its
// pixel count and the extent of its colours, found once when it is made.
struct Entry {
    Rgb Color;
    quint64 Count;
};

struct Box {
    size_t Begin, End;
    quint64 Weight;
    int Spread = 0, Axis = 0;
};

void Measure(Box& box, const std::vector<Entry>& entries) {
    Rgb low{255, 255, 255}, high{0, 0, 0};
    for (size_t i = box.Begin; i < box.End; ++i)
        for (int c = 0; c < 3; ++c) {
            low[size_t(c)] = std::min(low[size_t(c)], entries[i].Color[size_t(c)]);
            high[size_t(c)] = std::max(high[size_t(c)], entries[i].Color[size_t(c)]);
        }
    box.Spread = -1;
    for (int c = 0; c < 3; ++c)
        if (high[size_t(c)] - low[size_t(c)] > box.Spread) {
            box.Spread = high[size_t(c)] - low[size_t(c)];
            box.Axis = c;
        }
}

std::vector<Rgb> MedianCut(std::vector<Entry>& entries, size_t colours) {
    std::vector<Box> boxes;
    quint64 total = 0;
    for (const Entry& e : entries)
        total += e.Count;
    boxes.push_back({0, entries.size(), total});
    Measure(boxes.back(), entries);
    while (boxes.size() < colours) {
        // Cut the box that holds the most pixels among those that can be cut,
        // weighted by its spread, along its widest axis at the weighted median.
        int chosen = -1;
        double score = -1;
        for (size_t b = 0; b < boxes.size(); ++b) {
            if (boxes[b].End - boxes[b].Begin < 2 || boxes[b].Spread <= 0)
                continue;
            const double s = double(boxes[b].Weight) * boxes[b].Spread;
            if (s > score) {
                score = s;
                chosen = int(b);
            }
        }
        if (chosen < 0)
            break;
        const Box box = boxes[size_t(chosen)];
        const size_t axis = size_t(box.Axis);
        std::sort(entries.begin() + long(box.Begin), entries.begin() + long(box.End),
                  [axis](const Entry& a, const Entry& b) { return a.Color[axis] < b.Color[axis]; });
        quint64 running = 0;
        size_t cut = box.Begin;
        while (cut < box.End - 1 && running + entries[cut].Count <= box.Weight / 2)
            running += entries[cut++].Count;
        if (cut == box.Begin) {
            running += entries[cut].Count;
            ++cut;
        }
        boxes[size_t(chosen)] = {box.Begin, cut, running};
        Measure(boxes[size_t(chosen)], entries);
        boxes.push_back({cut, box.End, box.Weight - running});
        Measure(boxes.back(), entries);
    }
    std::vector<Rgb> palette;
    for (const Box& box : boxes) {
        double sum[3] = {0, 0, 0};
        for (size_t i = box.Begin; i < box.End; ++i)
            for (int c = 0; c < 3; ++c)
                sum[c] += double(entries[i].Color[size_t(c)]) * double(entries[i].Count);
        const double w = double(std::max<quint64>(1, box.Weight));
        palette.push_back({int(sum[0] / w + 0.5), int(sum[1] / w + 0.5), int(sum[2] / w + 0.5)});
    }
    return palette;
}

// Finds the palette entry nearest to a colour (the first of equals): the
// entries sorted by green are searched outwards from the colour's green,
// stopping where green alone is farther than the best found. An entry given
// as a guess is measured first; a near one leaves few entries to measure.
class NearestColour {
public:
    explicit NearestColour(const std::vector<Rgb>& palette) {
        std::vector<int> order(palette.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = int(i);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return palette[size_t(a)][1] < palette[size_t(b)][1];
        });
        for (const int i : order) {
            const Rgb& c = palette[size_t(i)];
            Sorted.push_back({c[0], c[1], c[2], i});
            Greens.push_back(c[1]);
        }
        Place.resize(palette.size());
        for (size_t at = 0; at < Sorted.size(); ++at)
            Place[size_t(Sorted[at].Index)] = int(at);
    }
    int operator()(const Rgb& colour, int guess = -1) const {
        const int red = colour[0], green = colour[1], blue = colour[2];
        int best = -1, bestDistance = 0;
        // The distance of two colours, weighted towards green as the eye is.
        const auto consider = [&](const Colour& entry) {
            const int dr = red - entry.Red, dg = green - entry.Green, db = blue - entry.Blue;
            const int d = 2 * dr * dr + 4 * dg * dg + 3 * db * db;
            if (best < 0 || d < bestDistance || (d == bestDistance && entry.Index < best)) {
                best = entry.Index;
                bestDistance = d;
            }
        };
        if (guess >= 0)
            consider(Sorted[size_t(Place[size_t(guess)])]);
        const int size = int(Sorted.size());
        int up = int(std::lower_bound(Greens.begin(), Greens.end(), green) - Greens.begin());
        int down = up - 1;
        while (up < size || down >= 0) {
            if (up < size) {
                const int dg = Sorted[size_t(up)].Green - green;
                if (best < 0 || 4 * dg * dg <= bestDistance)
                    consider(Sorted[size_t(up++)]);
                else
                    up = size;
            }
            if (down >= 0) {
                const int dg = green - Sorted[size_t(down)].Green;
                if (best < 0 || 4 * dg * dg <= bestDistance)
                    consider(Sorted[size_t(down--)]);
                else
                    down = -1;
            }
        }
        return best < 0 ? 0 : best;
    }

private:
    struct Colour {
        int Red, Green, Blue, Index;
    };
    std::vector<Colour> Sorted; // by green, then by index
    std::vector<int> Greens;
    std::vector<int> Place; // of each entry in Sorted
};

// Moves every palette colour to the mean of the colours nearest to it; each
// entry's nearest of the last round (-1 for none) is its guess for the next.
void Refine(std::vector<Rgb>& palette, const std::vector<Entry>& entries,
            std::vector<int>& nearestOf) {
    std::vector<std::array<double, 4>> sums(palette.size(), {0, 0, 0, 0});
    const NearestColour nearest(palette);
    nearestOf.resize(entries.size(), -1);
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        nearestOf[i] = nearest(e.Color, nearestOf[i]);
        auto& sum = sums[size_t(nearestOf[i])];
        for (int c = 0; c < 3; ++c)
            sum[size_t(c)] += double(e.Color[size_t(c)]) * double(e.Count);
        sum[3] += double(e.Count);
    }
    for (size_t i = 0; i < palette.size(); ++i)
        if (sums[i][3] > 0)
            palette[i] = {int(sums[i][0] / sums[i][3] + 0.5), int(sums[i][1] / sums[i][3] + 0.5),
                          int(sums[i][2] / sums[i][3] + 0.5)};
}

// The palette entry nearest to each colour, as NearestColour finds it, from
// the few entries that can be nearest to any colour of its cell (4 bits a
// channel): those no farther from the cell than the farthest corner of the
// cell is from the entry that keeps it nearest. Each cell's entries are found
// when a colour first falls into it, and kept in the order of the palette.
class CellNearest {
public:
    explicit CellNearest(const std::vector<Rgb>& palette)
        : Palette(palette), Start(4096, -1), Count(4096, 0) {}
    int operator()(quint32 colour) {
        const int red = int(colour >> 16), green = int((colour >> 8) & 0xFF),
                  blue = int(colour & 0xFF);
        const int cell = (red >> 4) << 8 | (green >> 4) << 4 | blue >> 4;
        if (Start[size_t(cell)] < 0)
            Fill(cell);
        const uchar* entry = Entries.data() + Start[size_t(cell)];
        int best = entry[0], bestDistance = std::numeric_limits<int>::max();
        for (int i = 0; i < Count[size_t(cell)]; ++i) {
            const Rgb& c = Palette[entry[i]];
            const int dr = red - c[0], dg = green - c[1], db = blue - c[2];
            const int d = 2 * dr * dr + 4 * dg * dg + 3 * db * db;
            if (d < bestDistance) {
                bestDistance = d;
                best = entry[i];
            }
        }
        return best;
    }

private:
    void Fill(int cell) {
        static constexpr int Weight[3] = {2, 4, 3};
        const int low[3] = {(cell >> 8) << 4, ((cell >> 4) & 15) << 4, (cell & 15) << 4};
        Near.resize(Palette.size());
        int farthest = std::numeric_limits<int>::max();
        for (size_t i = 0; i < Palette.size(); ++i) {
            int nearest = 0, far = 0;
            for (int c = 0; c < 3; ++c) {
                const int v = Palette[i][size_t(c)], lo = low[c], hi = lo + 15;
                const int outside = v < lo ? lo - v : v > hi ? v - hi : 0;
                const int across = std::max(std::abs(v - lo), std::abs(v - hi));
                nearest += Weight[c] * outside * outside;
                far += Weight[c] * across * across;
            }
            Near[i] = nearest;
            farthest = std::min(farthest, far);
        }
        Start[size_t(cell)] = int(Entries.size());
        for (size_t i = 0; i < Palette.size(); ++i)
            if (Near[i] <= farthest)
                Entries.push_back(uchar(i));
        Count[size_t(cell)] = int(Entries.size()) - Start[size_t(cell)];
    }

    const std::vector<Rgb>& Palette;
    std::vector<int> Start, Count; // of each cell's entries in Entries
    std::vector<uchar> Entries;
    std::vector<int> Near;
};

// The palette entry of each colour: exact for a palette of the image's own
// colours, else the nearest, kept in a cache indexed by the colour's hash.
class PaletteIndex {
public:
    PaletteIndex(const std::vector<Rgb>& palette, const std::vector<quint32>& exact)
        : Nearest(palette), Exact(exact) {}
    int operator()(quint32 colour) {
        if (!Exact.empty())
            return int(std::lower_bound(Exact.begin(), Exact.end(), colour) - Exact.begin());
        // A slot holds a colour and its entry, colour << 8 | entry; every
        // slot starts with black's, which is right wherever it is found.
        if (Cache.empty())
            Cache.assign(size_t(1) << 16, quint32(Nearest(0)));
        quint32& slot = Cache[size_t((colour * 2654435761u) >> 16)];
        if ((slot >> 8) != colour)
            slot = (colour << 8) | quint32(Nearest(colour));
        return int(slot & 0xFF);
    }

private:
    CellNearest Nearest;
    const std::vector<quint32>& Exact;
    std::vector<quint32> Cache;
};

// The LZW codes of a GIF image's pixels in data blocks of up to 255 bytes,
// coded as giflib codes them: a clear code first, the table grown by one code
// for each code written and cleared when full, codes widened as the table
// reaches their width.
class GifLzw {
public:
    GifLzw(QIODevice& device, int bits)
        : Device(device), MinBits(std::max(2, bits)), Clear(1 << MinBits), End(Clear + 1),
          Table(TableSize, Empty) {
        Out.reserve(1 << 16);
        Out += char(MinBits);
        Restart();
        Emit(Clear);
    }

    void Add(const uchar* pixels, int count) {
        int i = 0;
        if (Current < 0 && count > 0)
            Current = pixels[i++];
        quint32 current = quint32(Current);
        for (; i < count; ++i) {
            const uchar pixel = pixels[i];
            const quint32 key = current << 8 | pixel;
            size_t at = (key * 2654435761u) >> (32 - TableBits);
            while (Table[at] != Empty && Table[at] >> 12 != key)
                at = (at + 1) & (TableSize - 1);
            if (Table[at] != Empty) {
                current = Table[at] & 0xFFF;
                continue;
            }
            Emit(int(current));
            if (Running >= MaxCodes - 1) {
                Emit(Clear);
                std::fill(Table.begin(), Table.end(), Empty);
                Restart();
            } else {
                Table[at] = key << 12 | quint32(Running++);
            }
            current = pixel;
        }
        Current = int(current);
    }

    // Writes the codes still held, the end code and the empty block that
    // closes the data; false when the device took fewer bytes than given.
    bool Finish() {
        if (Current >= 0)
            Emit(Current);
        Emit(End);
        if (Held > 0)
            Byte(uchar(Bits));
        if (!Block.empty()) {
            Out += char(Block.size());
            Out.append(reinterpret_cast<const char*>(Block.data()), qsizetype(Block.size()));
        }
        Out += char(0);
        return Flush();
    }

    bool Flush() {
        Failed = Failed || !Put(Device, Out.constData(), Out.size());
        Out.resize(0);
        return !Failed;
    }

private:
    static constexpr int MaxCodes = 4096;
    static constexpr int TableBits = 14;
    static constexpr size_t TableSize = size_t(1) << TableBits;
    static constexpr quint32 Empty = 0xFFFFFFFFu;

    void Restart() {
        Running = End + 1;
        Width = MinBits + 1;
        Limit = 1 << Width;
    }
    void Emit(int code) {
        Bits |= quint64(code) << Held;
        Held += Width;
        while (Held >= 8) {
            Byte(uchar(Bits));
            Bits >>= 8;
            Held -= 8;
        }
        if (Running >= Limit && code < MaxCodes)
            Limit = 1 << ++Width;
    }
    void Byte(uchar byte) {
        Block.push_back(byte);
        if (Block.size() == 255) {
            Out += char(255);
            Out.append(reinterpret_cast<const char*>(Block.data()), 255);
            Block.clear();
            if (Out.size() >= (1 << 16))
                Flush();
        }
    }

    QIODevice& Device;
    const int MinBits, Clear, End;
    // The codes made since the table was last cleared, in a hash table
    // small enough to stay in the cache: each slot holds a code followed by
    // a pixel (code << 8 | pixel) and the code it makes, key << 12 | code.
    std::vector<quint32> Table;
    int Running = 0, Width = 0, Limit = 0, Current = -1;
    quint64 Bits = 0;
    int Held = 0;
    std::vector<uchar> Block;
    QByteArray Out;
    bool Failed = false;
};

bool WriteGif(QIODevice& device, const StripImage& image) {
    if (image.Width > 65535 || image.Height > 65535)
        return false;
    const int width = image.Width, height = image.Height;

    // The pixels are counted, then mapped. An image of up to 64 MB of pixels
    // is kept between the two; a larger one is drawn twice.
    auto counts = std::make_unique<ColourCount>();
    QImage kept;
    if (qint64(width) * height * 4 <= (qint64(64) << 20))
        kept = QImage(width, height, QImage::Format_RGB32);
    {
        PixelRows rows(image);
        uchar* keep = kept.isNull() ? nullptr : kept.bits();
        for (int y = 0; y < height; ++y) {
            const QRgb* row = rows.Row(y);
            if (row == nullptr)
                return false;
            counts->AddRow(row, width);
            if (keep != nullptr)
                std::memcpy(keep + qsizetype(y) * kept.bytesPerLine(), row, size_t(width) * 4);
        }
    }
    std::vector<Rgb> palette;
    if (counts->Few) {
        for (quint32 colour : counts->Exact)
            palette.push_back(Unpack(colour));
    } else {
        std::vector<Entry> entries;
        for (int cell = 0; cell < ColourCount::Cells; ++cell) {
            const auto& sum = counts->Cell[size_t(cell)];
            const quint64 n = sum[0];
            if (n == 0)
                continue;
            entries.push_back(
                {{int((sum[1] + n / 2) / n), int((sum[2] + n / 2) / n), int((sum[3] + n / 2) / n)},
                 n});
        }
        palette = MedianCut(entries, 256);
        std::vector<int> nearestOf;
        for (int pass = 0; pass < 6; ++pass)
            Refine(palette, entries, nearestOf);
    }
    const std::vector<quint32> exact = counts->Few ? counts->Exact : std::vector<quint32>();
    counts.reset();

    int bits = 1;
    while ((1 << bits) < int(palette.size()))
        ++bits;
    // The header, the logical screen with its colour table, and the one
    // image that fills it.
    QByteArray head("GIF87a");
    const auto word = [&head](int value) {
        head += char(value & 0xFF);
        head += char(value >> 8);
    };
    word(width);
    word(height);
    head += char(0x80 | (bits - 1) << 4 | (bits - 1));
    head += char(0);
    head += char(0);
    for (int i = 0; i < (1 << bits); ++i) {
        const Rgb c = size_t(i) < palette.size() ? palette[size_t(i)] : Rgb{0, 0, 0};
        for (int v : c)
            head += char(v);
    }
    head += ',';
    word(0);
    word(0);
    word(width);
    word(height);
    head += char(0);
    if (!Put(device, head.constData(), head.size()))
        return false;

    GifLzw lzw(device, bits);
    PaletteIndex index(palette, exact);
    const StripImage keptStrips = kept.isNull() ? StripImage() : StripsOf(kept);
    PixelRows rows(kept.isNull() ? image : keptStrips);
    std::vector<uchar> line(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y) {
        const QRgb* p = rows.Row(y);
        if (p == nullptr)
            return false;
        quint32 last = 0xFFFFFFFFu;
        uchar lastIndex = 0;
        for (int x = 0; x < width; ++x) {
            const quint32 colour = p[x] & 0xFFFFFF;
            if (colour != last) {
                last = colour;
                lastIndex = uchar(index(colour));
            }
            line[size_t(x)] = lastIndex;
        }
        lzw.Add(line.data(), width);
    }
    return lzw.Finish() && Put(device, ";", 1);
}

// Whether the image's pixels are plain colours our encoders write as Qt's
// do; others (transparency, gray and palette images) go to Qt's encoders.
bool PlainColours(const QImage& image) {
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_RGB888:
    case QImage::Format_BGR888:
    case QImage::Format_RGBX8888:
        return true;
    default:
        return false;
    }
}

bool WriteWithQt(QIODevice& device, const QImage& image, const QByteArray& format) {
    QImageWriter writer(&device, format);
    return writer.write(image);
}

// Gathers the encoders' many small writes into large ones.
class ChunkedDevice : public QIODevice {
public:
    explicit ChunkedDevice(QIODevice& target) : Target(target) { open(QIODevice::WriteOnly); }
    bool Finish() {
        Flush();
        return !Failed;
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override {
        if (Failed)
            return -1;
        Pending.append(data, length);
        if (Pending.size() >= (1 << 20))
            Flush();
        return Failed ? -1 : length;
    }

private:
    void Flush() {
        if (!Failed && !Pending.isEmpty() && Target.write(Pending) != Pending.size())
            Failed = true;
        Pending.clear();
    }
    QIODevice& Target;
    QByteArray Pending;
    bool Failed = false;
};

} // namespace

StripImage StripsOf(const QImage& image) {
    StripImage strips;
    strips.Width = image.width();
    strips.Height = image.height();
    strips.Strip = [image](int top, int rows) {
        // A view of the rows, sharing the image's pixels.
        return QImage(image.constScanLine(top), image.width(), rows, image.bytesPerLine(),
                      image.format());
    };
    return strips;
}

namespace {

bool WriteStrips(ChunkedDevice& device, const StripImage& image, const QByteArray& format) {
    const Resolution resolution = ResolutionOf(QImage());
    if (format == "gif")
        return WriteGif(device, image);
    if (format == "png")
        return WritePng(device, image, resolution);
    if (format == "bmp")
        return WriteBmp(device, image, resolution);
    if (format == "jpeg")
        return WriteJpeg(device, image, resolution);
    // Any other format from the whole image.
    QImage whole(image.Width, image.Height, QImage::Format_RGB32);
    if (whole.isNull())
        return false;
    const int step = StripRows(image.Width);
    for (int top = 0; top < image.Height; top += step) {
        const int rows = std::min(step, image.Height - top);
        const QImage strip = image.Strip(top, rows).convertToFormat(QImage::Format_RGB32);
        if (strip.isNull())
            return false;
        for (int r = 0; r < rows; ++r)
            std::copy_n(strip.constScanLine(r), 4 * image.Width, whole.scanLine(top + r));
    }
    return WriteWithQt(device, whole, format);
}

} // namespace

bool WriteImage(QIODevice& target, const StripImage& image, const QByteArray& format,
                bool* deviceFailed) {
    if (format.isEmpty() || image.Width <= 0 || image.Height <= 0 || !image.Strip)
        return false;
    ChunkedDevice device(target);
    const bool encoded = WriteStrips(device, image, format);
    const bool written = device.Finish();
    if (deviceFailed != nullptr)
        *deviceFailed = !written;
    return encoded && written;
}

QByteArray EncodeImage(const QImage& image, const QByteArray& format) {
    if (format.isEmpty() || image.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    bool ok = false;
    const bool ours = format == "gif" || format == "png" || format == "bmp" || format == "jpeg";
    if (format == "gif" || (ours && PlainColours(image))) {
        const Resolution resolution = ResolutionOf(image);
        const StripImage strips =
            StripsOf(PlainColours(image) ? image : image.convertToFormat(QImage::Format_RGB888));
        if (format == "gif")
            ok = WriteGif(buffer, strips);
        else if (format == "png")
            ok = WritePng(buffer, strips, resolution);
        else if (format == "bmp")
            ok = WriteBmp(buffer, strips, resolution);
        else
            ok = WriteJpeg(buffer, strips, resolution);
    } else {
        ok = WriteWithQt(buffer, image, format);
    }
    return ok ? bytes : QByteArray();
}

QByteArray EncodeGif(const QImage& image) {
    return EncodeImage(image, "gif");
}

void SaveImage(const QImage& image, const QString& path) {
    const QByteArray format = ImageFormatFor(path);
    if (format.isEmpty())
        throw AppError(QStringLiteral("Cannot save image: unknown file type"));
    const QByteArray bytes = EncodeImage(image, format);
    if (bytes.isEmpty())
        throw AppError(FormatMessage(QStringLiteral("Cannot create file %s"), path));
    WriteFileAtomic(path, bytes);
}

} // namespace tg
