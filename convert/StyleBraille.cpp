// Braille: 2 x 4 dots a cell in the glyph's colour, with a background colour
// per cell where asked.
#include "convert/ArtStyle.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace tg {

namespace {

// This is a 4x4 ordered-dither matrix of 0 to 15. A dot's threshold is (value + 0.5) / 16, which
// ranges from 1/32 to 31/32; e.g. dot (0,0) is set from 0.03125.
constexpr int Bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
// The bit of the dot in column c and row r of a cell (U+2800 + bits).
constexpr int DotBit[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};

// Holds the mean RGB of a dot's 2 x 2 samples and its gray Y. It is reused as a running sum of the
// set and unset dots of a cell, where Y stays unused.
struct Dot {
    float R = 0, G = 0, B = 0, Y = 0;
};

} // namespace

ArtText RenderBraille(const StyleInput& input) {
    ArtText art;
    art.CellChars = 1;
    // Null samples give an empty result that still has CellChars set to 1.
    if (input.Samples.isNull())
        return art;
    StyleInput plain = input;
    // Dots are chosen here; only grayscale changes the samples beforehand.
    plain.Options.Dither = DitherMode::None;
    const QImage samples = PreparedSamples(plain);
    // Samples beyond a whole cell at the right or bottom are not used.
    const int width = samples.width() / CellSamplesX, height = samples.height() / CellSamplesY;
    if (width <= 0 || height <= 0)
        return art;
    art.Width = width;
    art.Height = height;
    art.Cells.resize(size_t(width) * height);
    art.Fg = QImage(width, height, QImage::Format_RGB888);
    const bool cellBack = input.Options.CellBack;
    if (cellBack)
        art.Bg = QImage(width, height, QImage::Format_RGB888);
    // If an image allocation fails, a default ArtText is returned. It does not have CellChars set
    // to 1.
    if (art.Fg.isNull() || (cellBack && art.Bg.isNull()))
        return ArtText{};

    // Each dot stands for a 2 x 2 block of samples.
    const int dotsX = width * 2, dotsY = height * 4;
    std::vector<Dot> dots(size_t(dotsX) * dotsY);
    for (int y = 0; y < dotsY; ++y) {
        const uchar* a = samples.constScanLine(2 * y);
        const uchar* b = samples.constScanLine(2 * y + 1);
        for (int x = 0; x < dotsX; ++x) {
            Dot& d = dots[size_t(y) * dotsX + x];
            for (int ch = 0; ch < 3; ++ch) {
                // Each sample is 3 bytes, so dot x reads samples 2x and 2x+1 in each of two rows;
                // e.g. dot 1, red, reads bytes 6 and 9.
                const int at = 6 * x + ch;
                const float v = (a[at] + a[at + 3] + b[at] + b[at + 3]) / 4.0f;
                (ch == 0 ? d.R : ch == 1 ? d.G : d.B) = v;
            }
            // These are the same gray weights as backY, so the two can be compared directly.
            d.Y = 0.299f * d.R + 0.587f * d.G + 0.114f * d.B;
        }
    }

    // Without cell backgrounds a dot is set where the picture stands out from
    // the background: its distance in gray from it, 0 to 1, against one half,
    // dithered as asked.
    QColor back = input.Back;
    // The inverted background is also the fallback colour for cells with no set or no unset dots.
    if (input.Options.Invert)
        back = QColor(255 - back.red(), 255 - back.green(), 255 - back.blue());
    const float backY = 0.299f * back.red() + 0.587f * back.green() + 0.114f * back.blue();
    std::vector<bool> on(dots.size());
    if (!cellBack) {
        // The error rows carry two extra entries. Dot x's error sits at x + 1, so spreading it to
        // x and x + 2 stays in range at both edges.
        std::vector<float> error(size_t(dotsX) + 2), next(size_t(dotsX) + 2);
        for (int y = 0; y < dotsY; ++y) {
            for (int x = 0; x < dotsX; ++x) {
                // e.g. a dot gray of 200 against a background of 40 gives 160 / 255, about 0.63,
                // which is set at the plain threshold of 0.5.
                float v = std::abs(dots[size_t(y) * dotsX + x].Y - backY) / 255.0f;
                float threshold = 0.5f;
                if (input.Options.Dither == DitherMode::Ordered)
                    threshold = (Bayer[y & 3][x & 3] + 0.5f) / 16.0f;
                if (input.Options.Dither == DitherMode::Diffusion)
                    v += error[x + 1];
                const bool set = v >= threshold;
                on[size_t(y) * dotsX + x] = set;
                if (input.Options.Dither == DitherMode::Diffusion) {
                    // The shown level is 1 or 0. Its error is spread 7/16 to the right and 3/16,
                    // 5/16 and 1/16 to the row below; e.g. 0.63 set leaves -0.37.
                    const float e = v - (set ? 1.0f : 0.0f);
                    error[x + 2] += e * 7 / 16;
                    next[x] += e * 3 / 16;
                    next[x + 1] += e * 5 / 16;
                    next[x + 2] += e * 1 / 16;
                }
            }
            if (input.Options.Dither == DitherMode::Diffusion) {
                // The next row's errors become current, and the row after starts from zero.
                std::swap(error, next);
                std::fill(next.begin(), next.end(), 0.0f);
            }
        }
    }

    art.Lines.reserve(height);
    for (int cy = 0; cy < height; ++cy) {
        QString line;
        line.reserve(width);
        uchar* fgRow = art.Fg.scanLine(cy);
        uchar* bgRow = cellBack ? art.Bg.scanLine(cy) : nullptr;
        for (int cx = 0; cx < width; ++cx) {
            std::array<const Dot*, 8> cellDots;
            std::array<bool, 8> set{};
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 2; ++c) {
                    // Dot i = r * 2 + c of the cell is at dot row cy * 4 + r and column cx * 2 +
                    // c.
                    const size_t at = size_t(cy * 4 + r) * dotsX + cx * 2 + c;
                    cellDots[r * 2 + c] = &dots[at];
                    // With cell backgrounds, every dot starts unset and is chosen per cell below.
                    set[r * 2 + c] = !cellBack ? bool(on[at]) : false;
                }
            if (cellBack) {
                // Two groups by gray about the middle of the cell's range:
                // the lighter dots are set (the darker with invert).
                float lo = 255, hi = 0;
                for (const Dot* d : cellDots) {
                    lo = std::min(lo, d->Y);
                    hi = std::max(hi, d->Y);
                }
                const float middle = (lo + hi) / 2;
                // With a spread under 16 gray levels, e.g. 100 to 110, no dot is set. The cell
                // becomes the blank pattern, and its background is the cell's mean colour.
                if (hi - lo >= 16)
                    for (int i = 0; i < 8; ++i)
                        set[i] = input.Options.Invert ? cellDots[i]->Y < middle
                                                      : cellDots[i]->Y > middle;
            }
            int bits = 0, count = 0;
            Dot fg, bg;
            for (int i = 0; i < 8; ++i) {
                Dot& to = set[i] ? fg : bg;
                to.R += cellDots[i]->R;
                to.G += cellDots[i]->G;
                to.B += cellDots[i]->B;
                if (set[i]) {
                    // i / 2 is the dot row and i % 2 the column, so DotBit gives the bit for
                    // U+2800 + bits.
                    bits |= DotBit[i / 2][i % 2];
                    ++count;
                }
            }
            // Writes the mean of sum over n dots, or otherwise when n is 0.
            const auto store = [](uchar* px, const Dot& sum, int n, const Dot& otherwise) {
                const Dot c = n > 0 ? Dot{sum.R / n, sum.G / n, sum.B / n, 0} : otherwise;
                px[0] = uchar(std::lround(c.R));
                px[1] = uchar(std::lround(c.G));
                px[2] = uchar(std::lround(c.B));
            };
            const Dot backDot{float(back.red()), float(back.green()), float(back.blue()), 0};
            const Dot bgMean =
                count < 8 ? Dot{bg.R / (8 - count), bg.G / (8 - count), bg.B / (8 - count), 0}
                          : backDot;
            // With no set dots, the glyph colour falls back to the unset dots' mean when cells
            // have backgrounds, and to the background otherwise.
            store(fgRow + 3 * cx, fg, count, cellBack ? bgMean : backDot);
            if (bgRow != nullptr)
                store(bgRow + 3 * cx, bg, 8 - count,
                      count > 0 ? Dot{fg.R / count, fg.G / count, fg.B / count, 0} : backDot);
            ArtCell& cell = art.Cells[size_t(cy) * width + cx];
            cell = {char32_t(0x2800 + bits), 0, 1};
            // The braille patterns fit in one UTF-16 unit, so each cell is one QChar, matching
            // CellChars 1.
            line += QChar(char16_t(0x2800 + bits));
        }
        art.Lines.append(line);
    }
    return art;
}

// Lists all 256 patterns, U+2800 to U+28FF. The loop ends because 0x2900 still fits in char16_t.
QString BrailleNeeds() {
    QString text;
    for (char16_t code = 0x2800; code <= 0x28FF; ++code)
        text += QChar(code);
    return text;
}

} // namespace tg
