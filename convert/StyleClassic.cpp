// Classic: two characters a pixel, picked by brightness from bands of the
// symbol string, or the sentence spelled out; in the pixel's colour.
#include "convert/ArtStyle.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tg {

namespace {

// For ordered dither, a pixel shifts by (value - 7.5) / 16 of a band; e.g. with a step of 25, from
// -12 to +12 gray levels.
constexpr int Bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// The gray image the pick reads: inverted and dithered between the bands of
// the symbols as the options ask.
QImage PickImage(const QImage& work, const QString& symbols, const StyleOptions& options) {
    // If allocation fails, the work image is picked from as it is, without invert or dither.
    QImage pick(work.size(), QImage::Format_RGB888);
    if (pick.isNull())
        return work;
    // count is at least 1, so an empty symbol string does not divide by zero. Each band spans step
    // levels, e.g. 10 symbols give a step of 25.
    const int count = std::max<int>(1, int(symbols.size()));
    const int step = std::max(1, 255 / count);
    std::vector<float> error(size_t(work.width()) + 2), next(size_t(work.width()) + 2);
    for (int y = 0; y < work.height(); ++y) {
        const uchar* in = work.constScanLine(y);
        uchar* out = pick.scanLine(y);
        for (int x = 0; x < work.width(); ++x) {
            // The plain mean of three bytes per pixel; RenderClassic converts the work image to
            // RGB888 first.
            int gray = (in[3 * x] + in[3 * x + 1] + in[3 * x + 2]) / 3;
            if (options.Invert)
                gray = 255 - gray;
            if (options.Dither == DitherMode::Ordered) {
                gray = std::clamp(
                    gray + int(std::lround((Bayer[y & 3][x & 3] - 7.5f) / 16.0f * step)), 0, 255);
            } else if (options.Dither == DitherMode::Diffusion) {
                const float wanted = gray + error[x + 1];
                gray = std::clamp(int(std::lround(wanted)), 0, 255);
                // The band's middle stands for every gray level in it.
                const int index = std::clamp(gray / step, 1, count);
                // e.g. step 25 and gray 60 gives index 2 and a shown value of 62.5, so -2.5 is
                // carried to the neighbours.
                const float shown = std::min(255.0f, (index + 0.5f) * step);
                const float e = wanted - shown;
                error[x + 2] += e * 7 / 16;
                next[x] += e * 3 / 16;
                next[x + 1] += e * 5 / 16;
                next[x + 2] += e * 1 / 16;
            }
            // The dithered gray goes into all three channels, so every reading of this image sees
            // the same level.
            out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = uchar(gray);
        }
        if (options.Dither == DitherMode::Diffusion) {
            std::swap(error, next);
            std::fill(next.begin(), next.end(), 0.0f);
        }
    }
    return pick;
}

// Reads three bytes per pixel, so work must be RGB888.
QImage GrayImage(const QImage& work) {
    QImage gray = work.copy();
    for (int y = 0; y < gray.height(); ++y) {
        uchar* px = gray.scanLine(y);
        for (int x = 0; x < gray.width(); ++x, px += 3)
            px[0] = px[1] = px[2] = uchar(GrayOf(px[0], px[1], px[2]));
    }
    return gray;
}

} // namespace

ArtText RenderClassic(const StyleInput& input) {
    const StyleOptions& options = input.Options;
    // Sentence mode ignores invert and dither, since it spells the text out instead of picking by
    // brightness.
    const bool repick = !input.Sentence && (options.Invert || options.Dither != DitherMode::None);
    // With nothing to change, the art is rendered straight from the work image.
    if (!repick && !options.Grayscale)
        return RenderArtText(input.Work, input.SymbolString, input.Sentence);
    // Converted because PickImage and GrayImage read three bytes per pixel.
    const QImage work = input.Work.format() == QImage::Format_RGB888
                            ? input.Work
                            : input.Work.convertToFormat(QImage::Format_RGB888);
    ArtText art = RenderArtText(repick ? PickImage(work, input.SymbolString, options) : work,
                                input.SymbolString, input.Sentence);
    // The pick image only chooses characters; colours come from the undithered work image, or its
    // gray when Grayscale is set.
    art.Fg = options.Grayscale ? GrayImage(work) : work;
    return art;
}

} // namespace tg
