#pragma once
// Turning the working image into characters, without any font: the symbol
// pick per pixel, the cells and the text lines.

#include <QImage>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

namespace tg {

// The working values of one pick, named as the window's fields.
struct PickState {
    QString SymbolString;
    int SymbolCount = 0;
    int SymbolIndex = 1; // 1-based
    int LevelStep = 0;
    int PixelR = 0, PixelG = 0, PixelB = 0;
    int PixelGray = 0;
    QString CurrentSymbol;
    QString SecondSymbol;
};

// Brightness pick for the pixel in state: the band of 255 div SymbolCount
// (at least 1) that holds the gray value, darkest symbol first.
void PickSymbol(PickState& state);

// A symbol as the cells hold it: the code point of a character of one code
// point, or ClusterCodeBase plus its index in the text's Clusters for a
// character of several (a letter with combining marks, an emoji sequence).
inline constexpr char32_t ClusterCodeBase = 0x110000;

// One cell: zero, one or two symbols. A classic cell holds two symbols for a
// pixel (the symbol twice, or a sentence's character and a blank); the other
// styles hold one.
struct ArtCell {
    char32_t First = 0;
    char32_t Second : 30 = 0;
    char32_t Length : 2 = 0;
};

struct ArtText {
    int Width = 0, Height = 0;
    std::vector<ArtCell> Cells; // row-major, Width x Height
    QStringList Lines;          // one per row, top first
    PickState Last;             // the state after the last pixel
    // Character columns a cell takes: 2 for the classic cells of two
    // characters, 1 for the styles of one character a cell.
    int CellChars = 2;
    // The cells' colours, Width x Height (RGB888): the glyph's colour, and
    // the cell's background where the style gives one (null: none). The
    // classic render leaves Fg null; its colours are the working image's.
    QImage Fg, Bg;
    // The characters of several code points that cells hold, by their code
    // minus ClusterCodeBase.
    QStringList Clusters;

    // The code of a symbol (one user character), adding it to Clusters when
    // it has several code points.
    char32_t SymbolCode(QStringView symbol);
    // Appends the symbol of a code, or the symbols of a cell, to text.
    void AppendSymbol(QString& text, char32_t code) const;
    void AppendCell(QString& text, const ArtCell& cell) const;
    QString CellText(const ArtCell& cell) const;
};

// The text of the working image with the given symbols; sentence selects the
// sentence step instead of the brightness pick: each pixel takes the next
// character of the sentence and a blank, a pure white pixel two blanks
// without using up a character. The sentence position runs on from row to
// row and starts anew with every call.
ArtText RenderArtText(const QImage& work, const QString& symbolString, bool sentence);

// Distance of the cells across and down for a font size in points.
inline double CellPitch(int fontSize) {
    return fontSize * 1.6;
}
// Position of cell i: trunc(pitch * i).
inline int CellPosition(double pitch, int i) {
    return int(pitch * i);
}

} // namespace tg
