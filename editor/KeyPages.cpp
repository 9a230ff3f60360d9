#include "editor/KeyPages.h"

namespace tg {
namespace {

std::vector<char32_t> Range(char32_t first, char32_t last) {
    std::vector<char32_t> keys;
    for (char32_t c = first; c <= last; ++c)
        keys.push_back(c);
    return keys;
}

} // namespace

const std::vector<KeyPage>& KeyPages() {
    static const std::vector<KeyPage> pages = {
        // Light, heavy, double and rounded lines, corners, joins, diagonals.
        {"KeyPageBox", "Box", Range(0x2500, 0x257F)},
        // Halves, eighths, quadrants and the three shades.
        {"KeyPageBlocks", "Blocks", Range(0x2580, 0x259F)},
        {"KeyPageArrows", "Arrows", Range(0x2190, 0x21FF)},
        {"KeyPageShapes", "Shapes", Range(0x25A0, 0x25FF)},
        // All 256 patterns of eight dots.
        {"KeyPageBraille", "Braille", Range(0x2800, 0x28FF)},
    };
    return pages;
}

} // namespace tg
