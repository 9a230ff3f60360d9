#include "convert/PngDecode.h"

#include <QIODevice>
#include <new>
#include <png.h>
#include <vector>

namespace tg {

void RgbaOnWhite(const uchar* rgba, uchar* rgb, int width) {
    // The colour premultiplied by its opacity, over white: as Qt draws a
    // picture with transparency on a white image.
    for (int x = 0; x < width; ++x, rgba += 4, rgb += 3) {
        const unsigned a = rgba[3];
        for (int k = 0; k < 3; ++k) {
            const unsigned t = rgba[k] * a;
            rgb[k] = uchar(((t + (t >> 8) + 0x80) >> 8) + (255 - a));
        }
    }
}

namespace {

void ReadFromDevice(png_structp png, png_bytep data, size_t length) {
    auto* device = static_cast<QIODevice*>(png_get_io_ptr(png));
    if (device->read(reinterpret_cast<char*>(data), qint64(length)) != qint64(length))
        png_error(png, "the file ends early");
}

void Fail(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

// Warnings are not printed.
void Warn(png_structp, png_const_charp) {}

// Everything that a longjmp may leave lives outside this frame.
bool Decode(png_structp png, png_infop info, PixelSink& sink, QString& refusal,
            std::vector<uchar>& row, std::vector<uchar>& whole) {
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    png_read_info(png, info);
    const int width = int(png_get_image_width(png, info));
    const int height = int(png_get_image_height(png, info));
    const int colourType = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    refusal = sink.Begin(QSize(width, height));
    if (!refusal.isEmpty())
        return false;
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    bool alpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0;
    if (png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_set_tRNS_to_alpha(png);
        alpha = true;
    }
    if (depth == 16)
        png_set_scale_16(png);
    if ((colourType & PNG_COLOR_MASK_COLOR) == 0)
        png_set_gray_to_rgb(png);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const size_t channels = alpha ? 4 : 3;
    const size_t rowBytes = size_t(width) * channels;
    if (png_get_rowbytes(png, info) != rowBytes)
        png_error(png, "unexpected row layout");
    if (passes > 1) {
        // Each pass fills every row a little: the whole picture is needed.
        whole.resize(rowBytes * size_t(height));
        for (int pass = 0; pass < passes; ++pass)
            for (int y = 0; y < height; ++y)
                png_read_row(png, whole.data() + rowBytes * size_t(y), nullptr);
        for (int y = 0; y < height; ++y) {
            const uchar* source = whole.data() + rowBytes * size_t(y);
            uchar* target = sink.Row();
            if (alpha)
                RgbaOnWhite(source, target, width);
            else
                std::copy(source, source + rowBytes, target);
            sink.Push();
            if (sink.Stopped()) {
                refusal = StoppedReading();
                return false;
            }
        }
    } else {
        if (alpha)
            row.resize(rowBytes);
        for (int y = 0; y < height; ++y) {
            uchar* target = sink.Row();
            if (alpha) {
                png_read_row(png, row.data(), nullptr);
                RgbaOnWhite(row.data(), target, width);
            } else {
                png_read_row(png, target, nullptr);
            }
            sink.Push();
            if (sink.Stopped()) {
                refusal = StoppedReading();
                return false;
            }
        }
    }
    png_read_end(png, nullptr);
    return true;
}

} // namespace

QString DecodePng(QIODevice& device, PixelSink& sink) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Warn);
    if (png == nullptr)
        return QStringLiteral(" ");
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return QStringLiteral(" ");
    }
    png_set_read_fn(png, &device, ReadFromDevice);
    // Chunks past the pixels do not matter; their checksums neither.
    png_set_crc_action(png, PNG_CRC_DEFAULT, PNG_CRC_WARN_DISCARD);
    QString refusal;
    std::vector<uchar> row, whole;
    bool decoded = false;
    try {
        decoded = Decode(png, info, sink, refusal, row, whole);
    } catch (const std::bad_alloc&) {
        refusal = QStringLiteral("out of memory");
    }
    png_destroy_read_struct(&png, &info, nullptr);
    if (decoded)
        return QString();
    return refusal.isEmpty() ? QStringLiteral(" ") : refusal;
}

} // namespace tg
