/*
 * Turns a working image into classic character art: each pixel's gray, the mean of its three
 * channels, picks a symbol by brightness band, or in sentence mode the symbols follow one another
 * through the non-white pixels. A symbol of several code points is stored as a code from
 * ClusterCodeBase up that indexes Clusters, so every cell holds plain codes. RenderArtText fills
 * Cells and each row's text together, then leaves the PickState as the last pixel left it.
 */
#include "convert/ArtText.h"

#include "common/TextCodec.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace tg {

namespace {

// 10 symbols give bands of 25 gray levels each.
int LevelStepOf(int symbolCount) {
    // More than 255 symbols would give a band of width 0: each of the first
    // symbols then serves one gray level.
    return std::max(1, 255 / symbolCount);
}

// With 10 symbols, gray 100 gives 4, grays 0 to 24 give 0, raised to the first symbol, and gray
// 255 gives 10, capped at the count. The index is 1-based.
int PickIndex(int gray, int symbolCount) {
    int index = gray / LevelStepOf(symbolCount);
    if (index == 0)
        index = 1;
    if (index > symbolCount)
        index = symbolCount;
    return index;
}

QString CharAt(const QString& text, int index) {
    const QStringList symbols = UserCharacters(text);
    if (index < 1 || index > symbols.size())
        return {};
    return symbols[index - 1];
}

} // namespace

char32_t ArtText::SymbolCode(QStringView symbol) {
    const QList<uint> points = symbol.toUcs4();
    if (points.size() == 1)
        return points.front();
    // The same cluster always gets the same code, found by a linear search of Clusters.
    const qsizetype found = Clusters.indexOf(symbol);
    if (found >= 0)
        return ClusterCodeBase + char32_t(found);
    Clusters.append(symbol.toString());
    return ClusterCodeBase + char32_t(Clusters.size() - 1);
}

void ArtText::AppendSymbol(QString& text, char32_t code) const {
    // A cluster code beyond Clusters appends nothing.
    if (code >= ClusterCodeBase) {
        const qsizetype index = qsizetype(code - ClusterCodeBase);
        if (index < Clusters.size())
            text += Clusters[index];
    } else if (QChar::requiresSurrogates(code)) {
        text += QChar(QChar::highSurrogate(code));
        text += QChar(QChar::lowSurrogate(code));
    } else {
        text += QChar(char16_t(code));
    }
}

void ArtText::AppendCell(QString& text, const ArtCell& cell) const {
    if (cell.Length > 0)
        AppendSymbol(text, cell.First);
    if (cell.Length > 1)
        AppendSymbol(text, cell.Second);
}

QString ArtText::CellText(const ArtCell& cell) const {
    QString text;
    AppendCell(text, cell);
    return text;
}

void PickSymbol(PickState& s) {
    // No symbols counts as one, so LevelStepOf never divides by zero.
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
    // Each symbol is one character as the user sees it, which may take
    // several UTF-16 units.
    const QStringList symbols = UserCharacters(symbolString);
    s.SymbolString = symbolString;
    s.SymbolCount = int(symbols.size());
    s.SymbolIndex = 1;
    if (work.isNull())
        return art;
    const QImage image =
        work.format() == QImage::Format_RGB888 ? work : work.convertToFormat(QImage::Format_RGB888);
    art.Width = image.width();
    art.Height = image.height();
    art.Cells.resize(size_t(art.Width) * art.Height);
    art.Lines.reserve(art.Height);

    std::vector<char32_t> codes;
    codes.reserve(symbols.size());
    for (const QString& symbol : symbols)
        codes.push_back(art.SymbolCode(symbol));
    // The brightness pick depends on the gray value alone: one table per render.
    std::array<ArtCell, 256> table{};
    if (!sentence) {
        const int count = std::max(1, s.SymbolCount);
        for (int gray = 0; gray < 256; ++gray) {
            const int index = PickIndex(gray, count);
            if (index <= s.SymbolCount) {
                const char32_t code = codes[index - 1];
                table[gray] = {code, code, 2};
            }
        }
    }
    const char32_t blank = U' ';
    int index = 1;
    // A row's characters, as UTF-16 units: a symbol of one unit is written
    // straight, any other one appended as ArtText appends it.
    std::vector<char16_t> units(size_t(art.Width) * 4);
    const auto single = [](char32_t code) { return code < 0x10000 && !QChar::isSurrogate(code); };
    for (int y = 0; y < art.Height; ++y) {
        const uchar* row = image.constScanLine(y);
        size_t used = 0;
        QString line;
        const auto put = [&](char32_t code) {
            if (single(code)) {
                units[used++] = char16_t(code);
                return;
            }
            line.append(reinterpret_cast<const QChar*>(units.data()), qsizetype(used));
            used = 0;
            art.AppendSymbol(line, code);
        };
        for (int x = 0; x < art.Width; ++x) {
            const int gray = (row[3 * x] + row[3 * x + 1] + row[3 * x + 2]) / 3;
            ArtCell cell;
            if (!sentence) {
                cell = table[gray];
            } else if (gray >= 255) {
                cell = {blank, blank, 2};
            } else {
                if (index >= 1 && index <= s.SymbolCount)
                    cell = {codes[index - 1], blank, 2};
                else
                    cell = {blank, 0, 1};
                index = index == s.SymbolCount ? 1 : index + 1;
            }
            art.Cells[size_t(y) * art.Width + x] = cell;
            if (cell.Length > 0)
                put(cell.First);
            if (cell.Length > 1)
                put(cell.Second);
        }
        // line is still empty when no longer symbol was met, so the row is built straight from the
        // buffer.
        if (line.isEmpty())
            line = QString(reinterpret_cast<const QChar*>(units.data()), qsizetype(used));
        else
            line.append(reinterpret_cast<const QChar*>(units.data()), qsizetype(used));
        art.Lines.append(line);
    }

    // Leave the working values as the last pixel left them.
    const uchar* last = image.constScanLine(art.Height - 1) + 3 * (art.Width - 1);
    s.PixelR = last[0];
    s.PixelG = last[1];
    s.PixelB = last[2];
    if (!sentence) {
        // In the brightness mode PickSymbol redoes the pick for the last pixel.
        PickSymbol(s);
    } else {
        s.PixelGray = (s.PixelR + s.PixelG + s.PixelB) / 3;
        const ArtCell& cell = art.Cells.back();
        s.CurrentSymbol = QString();
        if (cell.Length == 2)
            art.AppendSymbol(s.CurrentSymbol, cell.First);
        s.SecondSymbol = QStringLiteral(" ");
        // The sentence leaves SymbolIndex at the symbol the next pixel would take.
        s.SymbolIndex = index;
    }
    return art;
}

} // namespace tg
