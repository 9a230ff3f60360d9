#pragma once
// The cells in the rendering font: glyph masks, cell sizes and the drawing.

#include "convert/ArtStyle.h"
#include "convert/ArtText.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>

namespace tg {

// The glyph masks of cell texts in one font, laid out once and kept.
class GlyphCache {
public:
    // The font's point size is drawn as pixels at 96 dpi, times zoom.
    explicit GlyphCache(const QFont& font, double zoom = 1.0);
    const QFont& Font() const { return CacheFont; }
    double Zoom() const { return CacheZoom; }
    // Coverage of the text's extent, 0 to 255 a pixel (Format_Alpha8).
    const QImage& Mask(const QString& text);
    // The cell of the styles of one character a cell: the advance of "M"
    // across, the line height down.
    QSize CharCell();
    // Coverage of one character's cell (CharCell's size): the glyph at the
    // baseline, clipped to the cell; block elements and Braille patterns are
    // drawn as shapes that fill the cell exactly.
    const QImage& CellMask(const QString& text);
    // Whether the font, or a system font it falls back to when drawing, has
    // a glyph for every character of the text.
    bool HasGlyphs(const QString& text) const;
    // The characters of the text that no glyph draws (as HasGlyphs), each
    // asked of the fonts once.
    QString Undrawn(const QString& text);
    bool Draws(const QString& text);

private:
    QFont CacheFont;
    double CacheZoom = 1.0;
    QHash<QString, QImage> Masks, CellMasks;
    QHash<char32_t, bool> Drawn;
    QSize Cell;
};

// The characters of the text as code points, runs of consecutive ones as
// ranges: "U+2596-U+259F, U+2800".
QString CodePointRanges(const QString& text);

// The symbols of the text that the font has, each with its coverage of a
// cell's samples in the font; every symbol once, in order.
ShapeTable MeasureShapes(GlyphCache& glyphs, const QString& symbols);

// The pitch of the cells across and down.
struct CellGrid {
    double X = 0, Y = 0;
};
// Classic cells are fontSize x 1.6 both ways; the others the font's CharCell
// (both times the cache's zoom).
CellGrid GridOf(const ArtText& art, GlyphCache& glyphs, int fontSize);

// The rendering font at start-up.
inline constexpr const char* DefaultFontFamily = "Courier New";
inline constexpr int DefaultFontSize = 8;
inline QFont DefaultRenderingFont() {
    return QFont(QString::fromLatin1(DefaultFontFamily), DefaultFontSize);
}

// The font at the pixel size of its point size on a 96 dpi surface.
QFont RenderingPixelFont(const QFont& font);
// The font's size in whole points, at least 1: its point size rounded, or
// its pixel size as points at 96 dpi for a font sized in pixels.
int FontPoints(const QFont& font);

// Fills bitmap with back and draws every cell that reaches into it: the
// cell's text extent in back, its glyphs in the colour of its pixel of work.
// Later cells paint over earlier ones where they overlap. The bitmap's
// top-left corner shows the art's pixel origin; at (0, 0) exactly the cells
// that start inside the bitmap are drawn.
void DrawArt(QImage& bitmap, const QImage& work, const ArtText& art, GlyphCache& glyphs,
             double pitch, QColor back, QPoint origin = QPoint(0, 0));
// The same for art of any style: classic cells as above at the grid's pitch;
// cells of one character fill their cell with their background (back without
// one) and draw their glyph in their colour (art.Fg).
void DrawArt(QImage& bitmap, const QImage& work, const ArtText& art, GlyphCache& glyphs,
             CellGrid grid, QColor back, QPoint origin = QPoint(0, 0));

// The pixels the art of width x height cells covers: the cells at their
// pitch, the last ones with their whole text extent.
QSize ArtExtent(int width, int height, double pitch, GlyphCache& glyphs);
// The pixels the art covers at the grid.
QSize ArtExtent(const ArtText& art, CellGrid grid, GlyphCache& glyphs);

} // namespace tg
