// The fit of glyphs and colours to a cell's samples, shared by the styles of
// one character a cell.
#include "convert/ArtStyle.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tg {

namespace {

// The 4 x 4 threshold matrix of ordered dithering, 0 to 15.
constexpr int Bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
// The spread of ordered dithering over the samples, in levels.
constexpr float OrderedSpread = 48.0f;

// Channels are floats so that samples carrying diffused error, and sums of samples, can leave the
// 0 to 255 range until a fit clamps them.
struct Rgb {
    float R = 0, G = 0, B = 0;
};

// Fitted colours pass through this before they are rounded into the byte images, so a least
// squares value such as 270 or -12 is stored as 255 or 0.
float Clamp255(float v) {
    return std::clamp(v, 0.0f, 255.0f);
}

// Per glyph: the mean coverage, the sum of squares and the coverage less
// its mean, for the fits.
struct GlyphStats {
    std::vector<float> Mean, Squares, Variance;
    std::vector<float> Centered; // CellSamples a glyph
    // The glyph flat cells take: the least variance with backgrounds, the
    // least ink without (a blank where the symbols have one).
    int FlatWithBack = 0, FlatOverBack = 0;
};

// A fit replaces the flat glyph only when it lowers the squared error by more
// than this (half a level a sample), so even areas stay blank.
constexpr float FlatMargin = 0.5f * CellSamples;

// Each glyph is read once. Variance is the sum of squared deviations, squares minus CellSamples
// times the squared mean, held at zero against float rounding. Both flat indices start at glyph 0
// and move only on a strictly smaller value, so a tie keeps the earlier glyph.
GlyphStats StatsOf(const ShapeTable& shapes) {
    GlyphStats stats;
    const int count = shapes.Count();
    stats.Mean.resize(count);
    stats.Squares.resize(count);
    stats.Variance.resize(count);
    stats.Centered.resize(size_t(count) * CellSamples);
    for (int g = 0; g < count; ++g) {
        const float* c = shapes.Of(g);
        float sum = 0, squares = 0;
        for (int i = 0; i < CellSamples; ++i) {
            sum += c[i];
            squares += c[i] * c[i];
        }
        const float mean = sum / CellSamples;
        stats.Mean[g] = mean;
        stats.Squares[g] = squares;
        stats.Variance[g] = std::max(0.0f, squares - CellSamples * mean * mean);
        for (int i = 0; i < CellSamples; ++i)
            stats.Centered[size_t(g) * CellSamples + i] = c[i] - mean;
        if (stats.Variance[g] < stats.Variance[stats.FlatWithBack])
            stats.FlatWithBack = g;
        if (squares < stats.Squares[stats.FlatOverBack])
            stats.FlatOverBack = g;
    }
    return stats;
}

// The glyphs whose luma fit is best are fitted in colour too.
constexpr int Candidates = 4;

// Glyph -1 marks no fit. Error is the squared RGB difference summed over the cell's samples.
struct Choice {
    int Glyph = -1;
    Rgb Fg, Bg;
    float Error = 0;
};

// Fits with a background per cell: per channel the least squares line of
// the samples over the coverage gives the background (coverage 0) and the
// glyph's colour (coverage 1).
Choice FitTwoColours(const std::array<Rgb, CellSamples>& p, const ShapeTable& shapes,
                     const GlyphStats& stats) {
    const int count = shapes.Count();
    std::array<float, CellSamples> y;
    Rgb mean;
    for (int i = 0; i < CellSamples; ++i) {
        y[i] = 0.299f * p[i].R + 0.587f * p[i].G + 0.114f * p[i].B;
        mean.R += p[i].R;
        mean.G += p[i].G;
        mean.B += p[i].B;
    }
    mean.R /= CellSamples;
    mean.G /= CellSamples;
    mean.B /= CellSamples;
    // Holds the Candidates best luma scores in falling order, plus one slot for the flat glyph.
    // The starting -1 lies below every score (scores are never negative), so the first glyphs
    // always enter.
    std::array<std::pair<float, int>, Candidates + 1> best;
    best.fill({-1.0f, -1});
    for (int g = 0; g < count; ++g) {
        const float* d = stats.Centered.data() + size_t(g) * CellSamples;
        float cy = 0;
        for (int i = 0; i < CellSamples; ++i)
            cy += y[i] * d[i];
        const float variance = stats.Variance[g];
        // cy is the covariance of luma with the glyph's centred coverage, so cy squared over the
        // variance is how much a best line on that coverage lowers the summed squared luma error.
        // A glyph without variance can explain nothing and scores 0.
        const float score = variance > 1e-6f ? cy * cy / variance : 0.0f;
        if (score > best[Candidates - 1].first) {
            int k = Candidates - 1;
            // Insertion keeps the order. The strict comparison lets an equal score settle below
            // the earlier glyph, not displace it.
            while (k > 0 && best[k - 1].first < score) {
                best[k] = best[k - 1];
                --k;
            }
            best[k] = {score, g};
        }
    }
    best[Candidates] = {0.0f, stats.FlatWithBack};
    // The rotation moves the flat glyph from the last slot to the front, so it is fitted first and
    // every candidate must then beat it by FlatMargin.
    std::rotate(best.begin(), best.begin() + Candidates, best.end());
    Choice choice;
    choice.Error = -1;
    for (const auto& [score, g] : best) {
        // Empty slots remain when there are fewer glyphs than Candidates.
        if (g < 0)
            continue;
        const float* c = shapes.Of(g);
        const float* d = stats.Centered.data() + size_t(g) * CellSamples;
        const float variance = stats.Variance[g];
        Rgb cov;
        for (int i = 0; i < CellSamples; ++i) {
            cov.R += p[i].R * d[i];
            cov.G += p[i].G * d[i];
            cov.B += p[i].B * d[i];
        }
        const float shapeMean = stats.Mean[g];
        // Example: coverage 1 on a quarter of the samples (shapeMean 0.25), which are black, the
        // rest white. The channel mean is 191.25 and the slope is -255, so bg = 191.25 + 63.75 =
        // 255 and fg = 191.25 - 191.25 = 0.
        const auto line = [&](float covariance, float channelMean, float& fg, float& bg) {
            const float slope = variance > 1e-6f ? covariance / variance : 0.0f;
            bg = Clamp255(channelMean - slope * shapeMean);
            fg = Clamp255(channelMean + slope * (1.0f - shapeMean));
        };
        Choice fit;
        fit.Glyph = g;
        line(cov.R, mean.R, fit.Fg.R, fit.Bg.R);
        line(cov.G, mean.G, fit.Fg.G, fit.Bg.G);
        line(cov.B, mean.B, fit.Fg.B, fit.Bg.B);
        // The error is taken after clamping, so a colour cut back to the byte range pays for its
        // misfit.
        float error = 0;
        for (int i = 0; i < CellSamples; ++i) {
            const float r = p[i].R - (fit.Bg.R + (fit.Fg.R - fit.Bg.R) * c[i]);
            const float gg = p[i].G - (fit.Bg.G + (fit.Fg.G - fit.Bg.G) * c[i]);
            const float b = p[i].B - (fit.Bg.B + (fit.Fg.B - fit.Bg.B) * c[i]);
            error += r * r + gg * gg + b * b;
        }
        fit.Error = error;
        // A later fit must be lower by more than FlatMargin. Near ties therefore go to the earlier
        // fit: the flat glyph first, then the higher luma score.
        if (choice.Error < 0 || error < choice.Error - FlatMargin)
            choice = fit;
    }
    return choice;
}

// Fits the glyph's colour over a fixed background: per channel the least
// squares scale of the coverage, within the colours that exist.
Choice FitOverBack(const std::array<Rgb, CellSamples>& p, const ShapeTable& shapes,
                   const GlyphStats& stats, Rgb back) {
    const int count = shapes.Count();
    std::array<Rgb, CellSamples> q;
    std::array<float, CellSamples> y;
    // The work is done on the samples minus the background. The glyph adds d times its coverage to
    // the background, so d is held within -backY and 255 - backY.
    const float backY = 0.299f * back.R + 0.587f * back.G + 0.114f * back.B;
    for (int i = 0; i < CellSamples; ++i) {
        q[i] = {p[i].R - back.R, p[i].G - back.G, p[i].B - back.B};
        y[i] = 0.299f * q[i].R + 0.587f * q[i].G + 0.114f * q[i].B;
    }
    std::array<std::pair<float, int>, Candidates + 1> best;
    best.fill({-1e30f, -1});
    for (int g = 0; g < count; ++g) {
        const float* c = shapes.Of(g);
        float cy = 0;
        for (int i = 0; i < CellSamples; ++i)
            cy += y[i] * c[i];
        const float squares = stats.Squares[g];
        float score = 0;
        if (squares > 1e-6f) {
            const float d = std::clamp(cy / squares, -backY, 255.0f - backY);
            // The fall in squared luma error from adding d times the coverage: the sum of y
            // squared less the sum of (y - d c) squared. With d clamped it can be negative, so the
            // slots start at -1e30.
            score = 2 * d * cy - d * d * squares;
        }
        if (score > best[Candidates - 1].first) {
            int k = Candidates - 1;
            while (k > 0 && best[k - 1].first < score) {
                best[k] = best[k - 1];
                --k;
            }
            best[k] = {score, g};
        }
    }
    // Without a cell background the flat glyph is the one with least ink, fitted first as above.
    best[Candidates] = {0.0f, stats.FlatOverBack};
    std::rotate(best.begin(), best.begin() + Candidates, best.end());
    Choice choice;
    choice.Error = -1;
    for (const auto& [score, g] : best) {
        if (g < 0)
            continue;
        const float* c = shapes.Of(g);
        const float squares = stats.Squares[g];
        Rgb dot;
        for (int i = 0; i < CellSamples; ++i) {
            dot.R += q[i].R * c[i];
            dot.G += q[i].G * c[i];
            dot.B += q[i].B * c[i];
        }
        // Per channel d = dot / squares is clamped to [-back, 255 - back], so back + d is a valid
        // colour. A glyph without ink gets d = 0, its colour equal to the background.
        const auto scale = [&](float product, float channelBack) {
            return squares > 1e-6f
                       ? std::clamp(product / squares, -channelBack, 255.0f - channelBack)
                       : 0.0f;
        };
        Choice fit;
        fit.Glyph = g;
        const Rgb d{scale(dot.R, back.R), scale(dot.G, back.G), scale(dot.B, back.B)};
        fit.Fg = {back.R + d.R, back.G + d.G, back.B + d.B};
        fit.Bg = back;
        float error = 0;
        for (int i = 0; i < CellSamples; ++i) {
            const float r = q[i].R - d.R * c[i];
            const float gg = q[i].G - d.G * c[i];
            const float b = q[i].B - d.B * c[i];
            error += r * r + gg * gg + b * b;
        }
        fit.Error = error;
        if (choice.Error < 0 || error < choice.Error - FlatMargin)
            choice = fit;
    }
    return choice;
}

} // namespace

// The result is the input unchanged unless grayscale or ordered dithering is asked for. Gray is
// applied before the offset, and the offset is the same on all three channels, so gray pixels stay
// gray.
QImage PreparedSamples(const StyleInput& input) {
    QImage samples = input.Samples.format() == QImage::Format_RGB888
                         ? input.Samples
                         : input.Samples.convertToFormat(QImage::Format_RGB888);
    const bool ordered = input.Options.Dither == DitherMode::Ordered;
    if (!input.Options.Grayscale && !ordered)
        return samples;
    for (int y = 0; y < samples.height(); ++y) {
        // scanLine on the non-const image detaches it from input.Samples, so the caller's image is
        // not changed.
        uchar* row = samples.scanLine(y);
        for (int x = 0; x < samples.width(); ++x) {
            uchar* px = row + 3 * x;
            if (input.Options.Grayscale)
                px[0] = px[1] = px[2] = uchar(GrayOf(px[0], px[1], px[2]));
            if (ordered) {
                // Example: a matrix value of 0 gives (0 - 7.5) / 16 * 48 = -22.5, rounded to -23.
                // A value of 15 gives +23, and 8 gives 1.5, rounded to 2.
                const int offset =
                    int(std::lround((Bayer[y & 3][x & 3] - 7.5f) / 16.0f * OrderedSpread));
                for (int ch = 0; ch < 3; ++ch)
                    px[ch] = uchar(std::clamp(px[ch] + offset, 0, 255));
            }
        }
    }
    return samples;
}

// Cells tile the prepared samples from the top left. Columns or rows left over past a whole cell
// are ignored, and fewer samples than one cell give an empty result.
ArtText FitCells(const StyleInput& input, const ShapeTable& shapes) {
    ArtText art;
    art.CellChars = 1;
    if (input.Samples.isNull() || shapes.Count() == 0)
        return art;
    const QImage samples = PreparedSamples(input);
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
    if (art.Fg.isNull() || (cellBack && art.Bg.isNull()))
        return ArtText{};
    const GlyphStats stats = StatsOf(shapes);
    QColor backColor = input.Back;
    // The fixed background follows the Invert and Grayscale options.
    if (input.Options.Invert)
        backColor = QColor(255 - backColor.red(), 255 - backColor.green(), 255 - backColor.blue());
    Rgb back{float(backColor.red()), float(backColor.green()), float(backColor.blue())};
    if (input.Options.Grayscale) {
        const float gray = float(GrayOf(backColor.red(), backColor.green(), backColor.blue()));
        back = {gray, gray, gray};
    }
    // Error diffusion carries each cell's error of its mean colour on to the
    // cells right and below (Floyd-Steinberg over cells).
    const bool diffuse = input.Options.Dither == DitherMode::Diffusion;
    // One cell of padding on each side: cell cx is index cx + 1, so the shares to the right and
    // below-left never leave the buffer in the first or last column.
    std::vector<Rgb> errorRow(size_t(width) + 2), errorNext(size_t(width) + 2);
    std::array<Rgb, CellSamples> p;
    std::vector<char32_t> codes;
    // Codes are worked out once per symbol. Symbols of several code points enter Clusters in table
    // order.
    codes.reserve(shapes.Symbols.size());
    for (const QString& symbol : shapes.Symbols)
        codes.push_back(art.SymbolCode(symbol));
    art.Lines.reserve(height);
    for (int cy = 0; cy < height; ++cy) {
        QString line;
        line.reserve(width);
        uchar* fgRow = art.Fg.scanLine(cy);
        uchar* bgRow = cellBack ? art.Bg.scanLine(cy) : nullptr;
        for (int cx = 0; cx < width; ++cx) {
            // The carried error is added to every sample of the cell, which shifts the cell's mean
            // by exactly that error.
            const Rgb carried = diffuse ? errorRow[cx + 1] : Rgb{};
            Rgb target;
            for (int sy = 0; sy < CellSamplesY; ++sy) {
                const uchar* row =
                    samples.constScanLine(cy * CellSamplesY + sy) + 3 * cx * CellSamplesX;
                for (int sx = 0; sx < CellSamplesX; ++sx) {
                    Rgb& s = p[sy * CellSamplesX + sx];
                    s = {row[3 * sx] + carried.R, row[3 * sx + 1] + carried.G,
                         row[3 * sx + 2] + carried.B};
                    target.R += s.R;
                    target.G += s.G;
                    target.B += s.B;
                }
            }
            const Choice choice =
                cellBack ? FitTwoColours(p, shapes, stats) : FitOverBack(p, shapes, stats, back);
            // Falls back to glyph 0 if no fit was chosen.
            const int g = std::max(0, choice.Glyph);
            ArtCell& cell = art.Cells[size_t(cy) * width + cx];
            // A cell of these styles holds one symbol, so Length is 1 and Second stays 0.
            cell = {codes[g], 0, 1};
            line += shapes.Symbols[g];
            const auto store = [](uchar* px, Rgb c) {
                px[0] = uchar(std::lround(c.R));
                px[1] = uchar(std::lround(c.G));
                px[2] = uchar(std::lround(c.B));
            };
            store(fgRow + 3 * cx, choice.Fg);
            if (bgRow != nullptr)
                store(bgRow + 3 * cx, choice.Bg);
            if (diffuse) {
                // The drawn mean against the wanted mean.
                const float m = stats.Mean[g];
                // Colour is linear in coverage, so the mean coverage m gives the cell's mean drawn
                // colour.
                const Rgb drawn{choice.Bg.R + (choice.Fg.R - choice.Bg.R) * m,
                                choice.Bg.G + (choice.Fg.G - choice.Bg.G) * m,
                                choice.Bg.B + (choice.Fg.B - choice.Bg.B) * m};
                // The wanted mean includes the carried error, so error that is not drawn keeps
                // travelling instead of being lost.
                const Rgb e{target.R / CellSamples - drawn.R, target.G / CellSamples - drawn.G,
                            target.B / CellSamples - drawn.B};
                const auto spread = [](Rgb& to, Rgb e, float share) {
                    to.R += e.R * share;
                    to.G += e.G * share;
                    to.B += e.B * share;
                };
                // The weights 7, 3, 5 and 1 sixteenths add to one, so the whole error goes to the
                // right neighbour and the three cells below.
                spread(errorRow[cx + 2], e, 7 / 16.0f);
                spread(errorNext[cx], e, 3 / 16.0f);
                spread(errorNext[cx + 1], e, 5 / 16.0f);
                spread(errorNext[cx + 2], e, 1 / 16.0f);
            }
        }
        if (diffuse) {
            // The row below becomes current and its buffer is cleared for the next one. Shares
            // written past the last column fall into padding that is never read.
            std::swap(errorRow, errorNext);
            std::fill(errorNext.begin(), errorNext.end(), Rgb{});
        }
        // The line joins the symbols' text, so it is longer than the width when a symbol takes
        // several UTF-16 units.
        art.Lines.append(line);
    }
    return art;
}

} // namespace tg
