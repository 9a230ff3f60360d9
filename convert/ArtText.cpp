#include "convert/ArtText.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tg {

namespace {

int LevelStepOf(int symbolCount) {
    // More than 255 symbols would give a band of width 0: each of the first
    // symbols then serves one gray level.
    return std::max(1, 255 / symbolCount);
}

int PickIndex(int gray, int symbolCount) {
    int index = gray / LevelStepOf(symbolCount);
    if (index == 0)
        index = 1;
    if (index > symbolCount)
        index = symbolCount;
    return index;
}

QString CharAt(const QString& text, int index) {
    if (index < 1 || index > text.size())
        return {};
    return QString(text[index - 1]);
}

} // namespace

void PickSymbol(PickState& s) {
    if (s.SymbolCount == 0)
        s.SymbolCount = 1;
    s.PixelGray = (s.PixelR + s.PixelG + s.PixelB) / 3;
    s.LevelStep = LevelStepOf(s.SymbolCount);
    s.SymbolIndex = PickIndex(s.PixelGray, s.SymbolCount);
    s.CurrentSymbol = CharAt(s.SymbolString, s.SymbolIndex);
    s.SecondSymbol = s.CurrentSymbol;
}

ArtText RenderArtText(const QImage& work, const QString& symbolString, bool sentence) {
    ArtText art;
    PickState& s = art.Last;
    s.SymbolString = symbolString;
    s.SymbolCount = int(symbolString.size());
    s.SymbolIndex = 1;
    if (work.isNull())
        return art;
    const QImage image =
        work.format() == QImage::Format_RGB888 ? work : work.convertToFormat(QImage::Format_RGB888);
    art.Width = image.width();
    art.Height = image.height();
    art.Cells.resize(size_t(art.Width) * art.Height);
    art.Lines.reserve(art.Height);

    // The brightness pick depends on the gray value alone: one table per render.
    std::array<ArtCell, 256> table{};
    if (!sentence) {
        const int count = std::max(1, s.SymbolCount);
        for (int gray = 0; gray < 256; ++gray) {
            const int index = PickIndex(gray, count);
            if (index <= symbolString.size()) {
                const QChar ch = symbolString[index - 1];
                table[gray] = {ch, ch, 2};
            }
        }
    }
    const QChar blank(QLatin1Char(' '));
    int index = 1;
    for (int y = 0; y < art.Height; ++y) {
        const uchar* row = image.constScanLine(y);
        QString line;
        line.reserve(2 * art.Width);
        for (int x = 0; x < art.Width; ++x) {
            const int gray = (row[3 * x] + row[3 * x + 1] + row[3 * x + 2]) / 3;
            ArtCell cell;
            if (!sentence) {
                cell = table[gray];
            } else if (gray >= 255) {
                cell = {blank, blank, 2};
            } else {
                if (index >= 1 && index <= symbolString.size())
                    cell = {symbolString[index - 1], blank, 2};
                else
                    cell = {blank, QChar(), 1};
                index = index == s.SymbolCount ? 1 : index + 1;
            }
            art.Cells[size_t(y) * art.Width + x] = cell;
            if (cell.Length > 0)
                line.append(cell.First);
            if (cell.Length > 1)
                line.append(cell.Second);
        }
        art.Lines.append(line);
    }

    // Leave the working values as the last pixel left them.
    const uchar* last = image.constScanLine(art.Height - 1) + 3 * (art.Width - 1);
    s.PixelR = last[0];
    s.PixelG = last[1];
    s.PixelB = last[2];
    if (!sentence) {
        PickSymbol(s);
    } else {
        s.PixelGray = (s.PixelR + s.PixelG + s.PixelB) / 3;
        const ArtCell& cell = art.Cells.back();
        s.CurrentSymbol = cell.Length == 2 ? QString(cell.First) : QString();
        s.SecondSymbol = QStringLiteral(" ");
        s.SymbolIndex = index;
    }
    return art;
}

} // namespace tg
