#pragma once
// Turning the working image into characters, without any font: the symbol
// pick per pixel, the cells and the text lines.

#include <QImage>
#include <QString>
#include <QStringList>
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

// One cell: the zero, one or two UTF-16 units drawn for it. A classic cell
// holds two characters for a pixel; the other styles hold one character,
// which may be a surrogate pair.
struct ArtCell {
    QChar First, Second;
    quint8 Length = 0;

    QString Text() const {
        QString text;
        if (Length > 0)
            text += First;
        if (Length > 1)
            text += Second;
        return text;
    }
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
