// Blocks: the block elements (halves, quadrants, eighths) and, where a font
// draws them, the sextants, with a glyph and a background colour per cell.
#include "convert/ArtStyle.h"
#include "convert/Glyphs.h"

#include <algorithm>

namespace tg {

namespace {

constexpr char32_t FirstSextant = 0x1FB00, LastSextant = 0x1FB3B;

// Coverage of a block given as rectangles in BlockPartUnits of the cell.
void AddBlock(ShapeTable& table, char32_t code, const std::vector<std::array<int, 4>>& parts) {
    table.Symbols.push_back(QString::fromUcs4(&code, 1));
    const size_t at = table.Coverage.size();
    table.Coverage.resize(at + CellSamples, 0.0f);
    constexpr float U = BlockPartUnits;
    for (int sy = 0; sy < CellSamplesY; ++sy) {
        for (int sx = 0; sx < CellSamplesX; ++sx) {
            const float x0 = sx * U / CellSamplesX, x1 = (sx + 1) * U / CellSamplesX;
            const float y0 = sy * U / CellSamplesY, y1 = (sy + 1) * U / CellSamplesY;
            float covered = 0;
            for (const auto& [l, t, r, b] : parts) {
                const float w = std::max(0.0f, std::min(x1, float(r)) - std::max(x0, float(l)));
                const float h = std::max(0.0f, std::min(y1, float(b)) - std::max(y0, float(t)));
                covered += w * h;
            }
            table.Coverage[at + sy * CellSamplesX + sx] =
                std::min(1.0f, covered / ((x1 - x0) * (y1 - y0)));
        }
    }
}

ShapeTable MakeBlockShapes(bool sextants) {
    ShapeTable t;
    AddBlock(t, U' ', {});
    for (char32_t code = 0x2580; code <= 0x259F; ++code)
        if (IsBlockShape(code))
            AddBlock(t, code, BlockParts(code));
    if (sextants)
        for (char32_t code = FirstSextant; code <= LastSextant; ++code)
            AddBlock(t, code, BlockParts(code));
    return t;
}

// The sextant's six parts as bits: 1 and 2 the top row's left and right,
// 4 and 8 the middle row's, 16 and 32 the bottom row's. The sextants are
// the patterns but empty, full and the two halves, which are block elements.
int SextantBits(char32_t code) {
    int n = int(code - FirstSextant) + 1;
    if (n >= 21)
        ++n;
    if (n >= 42)
        ++n;
    return n;
}

} // namespace

bool IsBlockShape(char32_t code) {
    return (code >= 0x2580 && code <= 0x259F && (code < 0x2591 || code > 0x2593)) ||
           (code >= FirstSextant && code <= LastSextant);
}

std::vector<std::array<int, 4>> BlockParts(char32_t code) {
    constexpr int E = BlockPartUnits / 8, H = BlockPartUnits / 2, F = BlockPartUnits;
    if (code >= FirstSextant && code <= LastSextant) {
        const int bits = SextantBits(code), third = BlockPartUnits / 3;
        std::vector<std::array<int, 4>> parts;
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 2; ++column)
                if (bits & (1 << (2 * row + column)))
                    parts.push_back({column * H, row * third, (column + 1) * H, (row + 1) * third});
        return parts;
    }
    constexpr std::array<int, 4> UL{0, 0, H, H}, UR{H, 0, F, H}, LL{0, H, H, F}, LR{H, H, F, F};
    if (code == 0x2580)
        return {{0, 0, F, H}}; // upper half
    if (code >= 0x2581 && code <= 0x2588)
        return {{0, F - E * int(code - 0x2580), F, F}}; // lower eighths to the full block
    if (code >= 0x2589 && code <= 0x258F)
        return {{0, 0, E * int(0x2590 - code), F}}; // left eighths
    switch (code) {
    case 0x2590:
        return {{H, 0, F, F}};
    case 0x2594:
        return {{0, 0, F, E}};
    case 0x2595:
        return {{F - E, 0, F, F}};
    case 0x2596:
        return {LL};
    case 0x2597:
        return {LR};
    case 0x2598:
        return {UL};
    case 0x2599:
        return {UL, LL, LR};
    case 0x259A:
        return {UL, LR};
    case 0x259B:
        return {UL, UR, LL};
    case 0x259C:
        return {UL, UR, LR};
    case 0x259D:
        return {UR};
    case 0x259E:
        return {UR, LL};
    case 0x259F:
        return {UR, LL, LR};
    default:
        return {};
    }
}

QString SextantCharacters() {
    QString text;
    for (char32_t code = FirstSextant; code <= LastSextant; ++code)
        text += QString::fromUcs4(&code, 1);
    return text;
}

const ShapeTable& BlockShapes(bool sextants) {
    static const ShapeTable plain = MakeBlockShapes(false), withSextants = MakeBlockShapes(true);
    return sextants ? withSextants : plain;
}

QString BlocksNeeds() {
    QString text;
    for (char32_t code = 0x2580; code <= 0x259F; ++code)
        if (IsBlockShape(code))
            text += QChar(char16_t(code));
    return text;
}

ArtText RenderBlocks(const StyleInput& input) {
    // The sextants only where a font draws them, or the text would show
    // them as empty boxes.
    const bool sextants = input.Glyphs != nullptr && input.Glyphs->Draws(SextantCharacters());
    return FitCells(input, BlockShapes(sextants));
}

} // namespace tg
