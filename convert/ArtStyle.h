#pragma once
// The render styles: how a picture becomes cells. Each style is one file
// (convert/Style*.cpp) and one row of the list ArtStyles() returns.

#include "convert/ArtText.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <array>
#include <span>
#include <vector>

namespace tg {

enum class DitherMode { None, Ordered, Diffusion };

// The options every style takes.
struct StyleOptions {
    // For light characters on a dark background: the classic pick reads the
    // brightness inverted, and a style without cell backgrounds fits its
    // glyphs against the inverse of the background.
    bool Invert = false;
    DitherMode Dither = DitherMode::None;
    bool Grayscale = false; // gray cell colours instead of the picture's
    bool CellBack = true;   // a background colour per cell where the style has one

    bool operator==(const StyleOptions&) const = default;
};

// Samples across and down of each cell in the styles of one character a cell.
inline constexpr int CellSamplesX = 4, CellSamplesY = 8;
inline constexpr int CellSamples = CellSamplesX * CellSamplesY;

// Symbols with the share of each of a cell's samples their glyph covers,
// 0 to 1, CellSamples values a symbol in rows of CellSamplesX.
struct ShapeTable {
    std::vector<QString> Symbols;
    std::vector<float> Coverage;

    int Count() const { return int(Symbols.size()); }
    const float* Of(int symbol) const { return Coverage.data() + size_t(symbol) * CellSamples; }
};

// What a style renders from.
class GlyphCache;

struct StyleInput {
    QImage Work;    // the working image, one pixel a cell (RGB888)
    QImage Samples; // CellSamplesX x CellSamplesY pixels a cell (RGB888); null for classic
    QString SymbolString;
    bool Sentence = false;
    StyleOptions Options;
    QColor Back = Qt::white;            // the document's background
    const ShapeTable* Shapes = nullptr; // the symbols' glyphs in the rendering font
    // The rendering font's glyphs, for a style that uses characters only
    // where some font draws them; null without one.
    GlyphCache* Glyphs = nullptr;
};

struct ArtStyle {
    const char* Name;  // for --style
    const char* Label; // the window's name for it
    // Whether it draws one character a cell and needs Samples; classic
    // draws two a pixel of Work.
    bool OneChar;
    // Whether it measures the user's symbols in the rendering font (Shapes).
    bool MeasuresSymbols;
    ArtText (*Render)(const StyleInput& input);
    // The characters it draws that a font must have for its text to show
    // (empty for none); the session names those that no font draws.
    QString (*Needs)();
};

// The styles, classic first.
std::span<const ArtStyle> ArtStyles();
// The style of a --style name in any case; null for none.
const ArtStyle* ArtStyleNamed(const QString& name);
// The names, in order, joined by separator.
QString ArtStyleNames(const QString& separator);
const ArtStyle& ClassicStyle();

ArtText RenderClassic(const StyleInput& input);
ArtText RenderShapes(const StyleInput& input);
ArtText RenderBlocks(const StyleInput& input);
ArtText RenderBraille(const StyleInput& input);
QString BlocksNeeds();
QString BrailleNeeds();

// Shared by the styles of one character a cell (convert/CellFit.cpp).
// The block elements the blocks style draws, with their exact coverage, and
// the sextants beside them when asked.
const ShapeTable& BlockShapes(bool sextants = false);
// The block elements (U+2580 to U+259F but the shades) and the sextants
// (U+1FB00 to U+1FB3B): the characters whose glyphs are parts of the cell,
// drawn as exact shapes.
bool IsBlockShape(char32_t code);
// The units of BlockParts across and down a cell: eighths and thirds both.
inline constexpr int BlockPartUnits = 24;
// The rectangles of a block shape as left, top, right and bottom in
// BlockPartUnits of the cell; empty for any other character.
std::vector<std::array<int, 4>> BlockParts(char32_t code);
// The sextants, U+1FB00 to U+1FB3B, in order.
QString SextantCharacters();
// The chosen symbol and colours of every cell from the samples, by the
// least squared error of glyph over the cell's samples: with cell
// backgrounds the glyph's colour and the background are fitted together,
// without them the glyph's colour over the given background.
ArtText FitCells(const StyleInput& input, const ShapeTable& shapes);
// The samples after the options that change the picture before a pick:
// grayscale and ordered dithering.
QImage PreparedSamples(const StyleInput& input);
// Gray of a colour: (77 R + 150 G + 29 B + 128) >> 8.
inline int GrayOf(int r, int g, int b) {
    return (77 * r + 150 * g + 29 * b + 128) >> 8;
}

} // namespace tg
