// Blocks: the block elements (halves, quadrants, eighths) with a glyph and a
// background colour per cell.
#include "convert/ArtStyle.h"

#include <algorithm>

namespace tg {

namespace {

// Coverage of a block given as its left, top, right and bottom edges in
// eighths of the cell.
void AddBlock(ShapeTable& table, char32_t code, std::vector<std::array<int, 4>> parts) {
    table.Symbols.push_back(QString::fromUcs4(&code, 1));
    const size_t at = table.Coverage.size();
    table.Coverage.resize(at + CellSamples, 0.0f);
    for (int sy = 0; sy < CellSamplesY; ++sy) {
        for (int sx = 0; sx < CellSamplesX; ++sx) {
            // The sample's area in eighths: across 8 / CellSamplesX, down 8 / CellSamplesY.
            const float x0 = sx * 8.0f / CellSamplesX, x1 = (sx + 1) * 8.0f / CellSamplesX;
            const float y0 = sy * 8.0f / CellSamplesY, y1 = (sy + 1) * 8.0f / CellSamplesY;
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

ShapeTable MakeBlockShapes() {
    ShapeTable t;
    AddBlock(t, U' ', {});
    for (char32_t code = 0x2580; code <= 0x259F; ++code) {
        // The shades are no shapes.
        if (code < 0x2591 || code > 0x2593)
            AddBlock(t, code, BlockElementParts(code));
    }
    return t;
}

} // namespace

std::vector<std::array<int, 4>> BlockElementParts(char32_t code) {
    constexpr std::array<int, 4> UL{0, 0, 4, 4}, UR{4, 0, 8, 4}, LL{0, 4, 4, 8}, LR{4, 4, 8, 8};
    if (code == 0x2580)
        return {{0, 0, 8, 4}}; // upper half
    if (code >= 0x2581 && code <= 0x2588)
        return {{0, 8 - int(code - 0x2580), 8, 8}}; // lower eighths to the full block
    if (code >= 0x2589 && code <= 0x258F)
        return {{0, 0, int(0x2590 - code), 8}}; // left eighths
    switch (code) {
    case 0x2590:
        return {{4, 0, 8, 8}};
    case 0x2594:
        return {{0, 0, 8, 1}};
    case 0x2595:
        return {{7, 0, 8, 8}};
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

const ShapeTable& BlockShapes() {
    static const ShapeTable table = MakeBlockShapes();
    return table;
}

ArtText RenderBlocks(const StyleInput& input) {
    return FitCells(input, BlockShapes());
}

} // namespace tg
