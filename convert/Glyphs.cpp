/*
 * Renders text art. A GlyphCache holds one rendering font. It lays out alpha masks for cell texts
 * on first use and keeps them, and it caches per code point whether the font draws it.
 * MeasureShapes turns those cell masks into a table of per-sample coverage. GridOf and ArtExtent
 * size the output from the cache's metrics. The two DrawArt paths paint into an RGB32 bitmap:
 * classic art blends each cell's text mask in its colour from the work image over a flat back
 * colour, while one-character art blends cell masks between per-cell foreground and background
 * colours.
 */
#include "convert/Glyphs.h"

#include <QFontMetrics>
#include <QPainter>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace tg {

// Point sizes become pixel sizes at 96 dpi, so 12 pt gives qRound(16.0) = 16 px. A font sized in
// pixels, whose pointSizeF is not positive, keeps its pixel size.
QFont RenderingPixelFont(const QFont& font) {
    QFont pixelFont = font;
    if (font.pointSizeF() > 0)
        pixelFont.setPixelSize(std::max(1, qRound(font.pointSizeF() * 96.0 / 72.0)));
    pixelFont.setStyleStrategy(QFont::PreferAntialias);
    return pixelFont;
}

// Example: a 20 px font is 20 * 72 / 96 = 15 points, and a size that rounds to 0 still gives 1.
int FontPoints(const QFont& font) {
    const double points =
        font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 72.0 / 96.0;
    return std::max(1, int(std::lround(points)));
}

GlyphCache::GlyphCache(const QFont& font, double zoom)
    : CacheFont(RenderingPixelFont(font)), CacheZoom(zoom) {
    // Zoom is applied before rounding, so 8 pt at zoom 2 gives qRound(21.33) = 21 px rather than
    // twice the unzoomed 11 px. A font sized in pixels is not zoomed here.
    if (zoom != 1.0 && font.pointSizeF() > 0)
        CacheFont.setPixelSize(std::max(1, qRound(font.pointSizeF() * 96.0 / 72.0 * zoom)));
}

QSize GlyphCache::CharCell() {
    // Measured on the first call and then kept. Both sides are at least 1, so a cell never has
    // zero area.
    if (Cell.isEmpty()) {
        const QFontMetricsF metrics(CacheFont);
        Cell = QSize(std::max(1, qRound(metrics.horizontalAdvance(QLatin1Char('M')))),
                     std::max(1, qRound(metrics.height())));
    }
    return Cell;
}

QString GlyphCache::Undrawn(const QString& text) {
    // The metrics of a font answer for the system's fonts it falls back to
    // when drawing, too.
    const QFontMetrics metrics(CacheFont);
    QString undrawn;
    // Each code point's answer is stored in Drawn, so repeated characters and later calls skip the
    // font lookup. The result keeps the text's order and its repeats.
    for (const char32_t code : text.toUcs4()) {
        auto known = Drawn.find(code);
        if (known == Drawn.end())
            known = Drawn.insert(code, metrics.inFontUcs4(code));
        if (!*known)
            undrawn += QString::fromUcs4(&code, 1);
    }
    return undrawn;
}

bool GlyphCache::Draws(const QString& text) {
    return Undrawn(text).isEmpty();
}

// Unlike Undrawn, this neither reads nor fills the cache, which lets it stay const. It stops at
// the first missing character, and empty text gives true.
bool GlyphCache::HasGlyphs(const QString& text) const {
    const QFontMetrics metrics(CacheFont);
    for (const char32_t code : text.toUcs4())
        if (!metrics.inFontUcs4(code))
            return false;
    return true;
}

const QImage& GlyphCache::CellMask(const QString& text) {
    // CellMasks is keyed by text, so each distinct cell text is rasterised once per cache.
    auto found = CellMasks.find(text);
    if (found != CellMasks.end())
        return *found;
    const QSize cell = CharCell();
    const int w = cell.width(), h = cell.height();
    QImage canvas(w, h, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    const QList<uint> codes = text.toUcs4();
    // Only a single code point can select a shape below. Longer text gets code 0 and is drawn as
    // plain glyphs.
    const char32_t code = codes.size() == 1 ? char32_t(codes.front()) : 0;
    // Alpha is (code - 0x2590) * 64, so the three shades cover 64, 128 and 192 of 255.
    if (code >= 0x2591 && code <= 0x2593) {
        // The shades are even screens of a quarter, a half and three quarters.
        painter.fillRect(0, 0, w, h, QColor(255, 255, 255, int(code - 0x2590) * 64));
    } else if (IsBlockShape(code)) {
        // Block elements and sextants fill exact parts of the cell.
        constexpr double U = BlockPartUnits;
        for (const auto& [l, t, r, b] : BlockParts(code)) {
            const QPoint from(qRound(l * w / U), qRound(t * h / U));
            const QPoint to(qRound(r * w / U), qRound(b * h / U));
            // QRect's two-point form includes its bottom-right corner, hence the minus one. A part
            // spanning units l to r covers pixels round(l*w/U) to round(r*w/U)-1, so parts that
            // share an edge meet with no gap and no overlap.
            painter.fillRect(QRect(from, to - QPoint(1, 1)), Qt::white);
        }
    } else if (code >= 0x2800 && code <= 0x28FF) {
        // Braille dots: round, centred in a 2 x 4 grid.
        static constexpr int Bits[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        // A third of the smaller of half the width and a quarter of the height, at least half a
        // pixel: an 8 x 16 cell gives min(4, 4) * 0.33 = 1.32.
        const double radius = std::max(0.5, std::min(w / 2.0, h / 4.0) * 0.33);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 2; ++c)
                if ((code - 0x2800) & Bits[r][c])
                    painter.drawEllipse(QPointF((c + 0.5) * w / 2.0, (r + 0.5) * h / 4.0), radius,
                                        radius);
    } else {
        painter.setFont(CacheFont);
        painter.setPen(Qt::white);
        // The baseline sits at the ascent, so the glyph's top meets the cell's top. Whatever
        // reaches past the cell is clipped.
        painter.drawText(0, QFontMetrics(CacheFont).ascent(), text);
    }
    painter.end();
    // The pen is white, so the alpha kept by Alpha8 is the coverage that later blends use.
    return *CellMasks.insert(text, canvas.convertToFormat(QImage::Format_Alpha8));
}

// Example: "ABCE" gives "U+0041-U+0043, U+0045". A run needs each code to be exactly one above the
// last, and empty text gives an empty string.
QString CodePointRanges(const QString& text) {
    const QList<uint> codes = text.toUcs4();
    QStringList ranges;
    const auto name = [](uint code) {
        return QStringLiteral("U+%1").arg(code, 4, 16, QLatin1Char('0')).toUpper();
    };
    for (qsizetype i = 0; i < codes.size();) {
        qsizetype j = i;
        while (j + 1 < codes.size() && codes[j + 1] == codes[j] + 1)
            ++j;
        ranges << (j > i ? name(codes[i]) + QLatin1Char('-') + name(codes[j]) : name(codes[i]));
        i = j + 1;
    }
    return ranges.join(QStringLiteral(", "));
}

ShapeTable MeasureShapes(GlyphCache& glyphs, const QString& symbols) {
    ShapeTable table;
    const QSize cell = glyphs.CharCell();
    const int w = cell.width(), h = cell.height();
    // The share of each pixel column in each sample column (and rows alike).
    const auto weights = [](int pixels, int samples) {
        std::vector<float> share(size_t(pixels) * samples, 0.0f);
        for (int s = 0; s < samples; ++s) {
            const double from = double(s) * pixels / samples, to = double(s + 1) * pixels / samples;
            for (int p = 0; p < pixels; ++p) {
                const double overlap = std::min<double>(to, p + 1) - std::max<double>(from, p);
                if (overlap > 0)
                    share[size_t(s) * pixels + p] = float(overlap / (to - from));
            }
        }
        return share;
    };
    const std::vector<float> across = weights(w, CellSamplesX), down = weights(h, CellSamplesY);
    QSet<char32_t> seen;
    // Duplicates are skipped through seen. Dropped characters add nothing to either list, so
    // Symbols and Coverage stay in step at CellSamples floats per symbol.
    for (const char32_t code : symbols.toUcs4()) {
        if (seen.contains(code))
            continue;
        seen.insert(code);
        const QString text = QString::fromUcs4(&code, 1);
        // Codes in these ranges are kept even when the font has no glyph for them.
        const bool drawnAsShape = (code >= 0x2580 && code <= 0x259F) || IsBlockShape(code) ||
                                  (code >= 0x2800 && code <= 0x28FF);
        if (!QChar::isPrint(code) && code != U' ')
            continue;
        if (!drawnAsShape && !glyphs.HasGlyphs(text))
            continue;
        const QImage& mask = glyphs.CellMask(text);
        table.Symbols.push_back(text);
        const size_t at = table.Coverage.size();
        table.Coverage.resize(at + CellSamples, 0.0f);
        // The weighting is separable. Each mask row adds its down weight times the across-weighted
        // row sum over 255, so a fully covered sample reaches 1.0.
        for (int sy = 0; sy < CellSamplesY; ++sy)
            for (int py = 0; py < h; ++py) {
                const float wy = down[size_t(sy) * h + py];
                // Rows that lie outside this sample row have zero weight.
                if (wy == 0)
                    continue;
                const uchar* m = mask.constScanLine(py);
                for (int sx = 0; sx < CellSamplesX; ++sx) {
                    float sum = 0;
                    for (int px = 0; px < w; ++px)
                        sum += across[size_t(sx) * w + px] * m[px];
                    table.Coverage[at + sy * CellSamplesX + sx] += wy * sum / 255.0f;
                }
            }
    }
    return table;
}

CellGrid GridOf(const ArtText& art, GlyphCache& glyphs, int fontSize) {
    // Classic art (CellChars not 1) uses a square pitch from the font size times the zoom.
    // One-character art uses the measured CharCell, which the cache's font has already zoomed.
    if (art.CellChars != 1) {
        const double pitch = CellPitch(fontSize) * glyphs.Zoom();
        return {pitch, pitch};
    }
    const QSize cell = glyphs.CharCell();
    return {double(cell.width()), double(cell.height())};
}

QSize ArtExtent(const ArtText& art, CellGrid grid, GlyphCache& glyphs) {
    if (art.CellChars != 1)
        return ArtExtent(art.Width, art.Height, grid.X, glyphs);
    if (art.Width <= 0 || art.Height <= 0)
        return {0, 0};
    // The far edge of the last cell each way, since one-character cells stay within their cell.
    return {CellPosition(grid.X, art.Width), CellPosition(grid.Y, art.Height)};
}

void DrawArt(QImage& bitmap, const QImage& work, const ArtText& art, GlyphCache& glyphs,
             CellGrid grid, QColor back, QPoint origin) {
    if (art.CellChars != 1) {
        // Classic art goes to the pitch-based DrawArt with the X pitch. It uses the colours of
        // art.Fg when the art has them, and work otherwise.
        DrawArt(bitmap, art.Fg.isNull() ? work : art.Fg, art, glyphs, grid.X, back, origin);
        return;
    }
    // Every row must be 32-bit QRgb for the per-pixel writes below.
    if (bitmap.format() != QImage::Format_RGB32)
        bitmap = bitmap.convertToFormat(QImage::Format_RGB32);
    bitmap.fill(back);
    // Without foreground colours, only the back fill remains.
    if (art.Cells.empty() || bitmap.isNull() || art.Fg.isNull())
        return;
    const int bw = bitmap.width(), bh = bitmap.height();
    uchar* const bits = bitmap.bits();
    const qsizetype stride = bitmap.bytesPerLine();
    // Starts one cell before the one that holds the origin, so a cell whose rounded start lies
    // just before it is still drawn. Example: grid 8 and origin x 20 give 20 / 8 - 1 = 1.
    const int x0 = std::max(0, int(origin.x() / grid.X) - 1);
    const int y0 = std::max(0, int(origin.y() / grid.Y) - 1);
    const bool backs = !art.Bg.isNull();
    QString text;
    for (int y = y0; y < art.Height; ++y) {
        const int top = CellPosition(grid.Y, y) - origin.y();
        const int bottom = CellPosition(grid.Y, y + 1) - origin.y();
        // Cells come in order, so the first one starting past the bitmap ends the loop; the same
        // holds for columns.
        if (top >= bh)
            break;
        const uchar* fg = art.Fg.constScanLine(y);
        const uchar* bg = backs ? art.Bg.constScanLine(y) : nullptr;
        for (int x = x0; x < art.Width; ++x) {
            const int left = CellPosition(grid.X, x) - origin.x();
            const int right = CellPosition(grid.X, x + 1) - origin.x();
            if (left >= bw)
                break;
            const ArtCell& cell = art.Cells[size_t(y) * art.Width + x];
            // Without a background image, every cell's background is the back colour.
            const int br = backs ? bg[3 * x] : back.red();
            const int bgc = backs ? bg[3 * x + 1] : back.green();
            const int bb = backs ? bg[3 * x + 2] : back.blue();
            const int r = fg[3 * x], g = fg[3 * x + 1], b = fg[3 * x + 2];
            const QImage* mask = nullptr;
            // An empty cell leaves mask null, so alpha is 0 and the whole cell shows its
            // background.
            if (cell.Length > 0) {
                text.resize(0);
                art.AppendCell(text, cell);
                mask = &glyphs.CellMask(text);
            }
            const int rows = std::min(bottom, bh), cols = std::min(right, bw);
            const int maskWidth = mask != nullptr ? mask->width() : 0;
            const int maskHeight = mask != nullptr ? mask->height() : 0;
            for (int py = std::max(0, top); py < rows; ++py) {
                QRgb* d = reinterpret_cast<QRgb*>(bits + py * stride);
                const int my = py - top;
                const uchar* m = my < maskHeight ? mask->constScanLine(my) : nullptr;
                for (int px = std::max(0, left); px < cols; ++px) {
                    const int mx = px - left;
                    // Pixels beyond the mask's size get alpha 0, that is, the background.
                    const int a = m != nullptr && mx < maskWidth ? m[mx] : 0;
                    // A rounded blend: background 0, colour 255 and alpha 128 give (32640 + 127) /
                    // 255 = 128.
                    d[px] = qRgb((br * (255 - a) + r * a + 127) / 255,
                                 (bgc * (255 - a) + g * a + 127) / 255,
                                 (bb * (255 - a) + b * a + 127) / 255);
                }
            }
        }
    }
}

// Sized to the text's advance and the line height, at least 1 x 1, and cached by text. Glyph parts
// past the advance are clipped.
const QImage& GlyphCache::Mask(const QString& text) {
    auto found = Masks.find(text);
    if (found != Masks.end())
        return *found;
    const QFontMetrics metrics(CacheFont);
    const int width = std::max(1, metrics.horizontalAdvance(text));
    const int height = std::max(1, metrics.height());
    QImage canvas(width, height, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setFont(CacheFont);
    painter.setPen(Qt::white);
    painter.drawText(0, metrics.ascent(), text);
    painter.end();
    return *Masks.insert(text, canvas.convertToFormat(QImage::Format_Alpha8));
}

QSize ArtExtent(int width, int height, double pitch, GlyphCache& glyphs) {
    if (width <= 0 || height <= 0)
        return {0, 0};
    // The size of the "WW" mask is taken as a cell's text extent. The last column and row reach
    // their start plus that size when this passes the grid's end.
    const QSize cell = glyphs.Mask(QStringLiteral("WW")).size();
    return {std::max(CellPosition(pitch, width), CellPosition(pitch, width - 1) + cell.width()),
            std::max(CellPosition(pitch, height), CellPosition(pitch, height - 1) + cell.height())};
}

void DrawArt(QImage& bitmap, const QImage& work, const ArtText& art, GlyphCache& glyphs,
             double pitch, QColor back, QPoint origin) {
    if (bitmap.format() != QImage::Format_RGB32)
        bitmap = bitmap.convertToFormat(QImage::Format_RGB32);
    bitmap.fill(back);
    // The bitmap stays filled with back when there is no art, when the bitmap is null, or when
    // work cannot be converted.
    if (art.Cells.empty() || bitmap.isNull())
        return;
    const QImage image =
        work.format() == QImage::Format_RGB888 ? work : work.convertToFormat(QImage::Format_RGB888);
    if (image.isNull())
        return;
    const int backR = back.red(), backG = back.green(), backB = back.blue();
    const QRgb backPixel = qRgb(backR, backG, backB);
    const int bw = bitmap.width(), bh = bitmap.height();
    uchar* const bits = bitmap.bits();
    const qsizetype stride = bitmap.bytesPerLine();
    // Cells that start before the origin reach into the bitmap by at most
    // their text extent; the first one that may is found from the pitch.
    const QSize reach = glyphs.Mask(QStringLiteral("WW")).size();
    // For a positive origin, a cell starting more than extent before it cannot reach the bitmap.
    // Example: origin 100, extent 20 and pitch 10 give (100 - 20) / 10 - 1 = 7.
    const auto first = [pitch](int from, int extent) {
        return from <= 0 ? 0 : std::max(0, int((from - extent) / pitch) - 1);
    };
    const int x0 = first(origin.x(), reach.width()), y0 = first(origin.y(), reach.height());
    QString text;
    for (int y = y0; y < art.Height; ++y) {
        const int top = CellPosition(pitch, y) - origin.y();
        if (top >= bh)
            break;
        const uchar* row = image.constScanLine(y);
        for (int x = x0; x < art.Width; ++x) {
            const int left = CellPosition(pitch, x) - origin.x();
            if (left >= bw)
                break;
            const ArtCell& cell = art.Cells[size_t(y) * art.Width + x];
            // An empty cell leaves the back fill. A later cell's mask writes over any pixels it
            // shares with an earlier one.
            if (cell.Length == 0)
                continue;
            text.resize(0);
            art.AppendCell(text, cell);
            const QImage& mask = glyphs.Mask(text);
            const int r = row[3 * x], g = row[3 * x + 1], b = row[3 * x + 2];
            const QRgb fore = qRgb(r, g, b);
            // The part of the mask inside the bitmap.
            const int skipRows = std::max(0, -top), skipCols = std::max(0, -left);
            // When the cell lies wholly outside the bitmap, these bounds fall to or below the
            // skips and the loops do nothing.
            const int rows = std::min(mask.height(), bh - top);
            const int cols = std::min(mask.width(), bw - left);
            const uchar* maskBits = mask.constBits();
            const qsizetype maskStride = mask.bytesPerLine();
            for (int my = skipRows; my < rows; ++my) {
                const uchar* m = maskBits + my * maskStride;
                // d is offset by left, so d[mx] is the pixel under mask column mx. skipRows and
                // skipCols keep top + my and left + mx at zero or more.
                QRgb* d = reinterpret_cast<QRgb*>(bits + (top + my) * stride) + left;
                for (int mx = skipCols; mx < cols; ++mx) {
                    const int a = m[mx];
                    // Zero and full coverage take the precomputed pixels, with no blend.
                    if (a == 0)
                        d[mx] = backPixel;
                    else if (a == 255)
                        d[mx] = fore;
                    else
                        d[mx] = qRgb((backR * (255 - a) + r * a + 127) / 255,
                                     (backG * (255 - a) + g * a + 127) / 255,
                                     (backB * (255 - a) + b * a + 127) / 255);
                }
            }
        }
    }
}

} // namespace tg
