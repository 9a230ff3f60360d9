// The fill: the cells connected to the clicked one (up, down, left, right)
// that hold the same character take the drawing character, as one step.
#include "editor/EditorTool.h"

#include <utility>

namespace tg {
namespace {

class FillTool : public EditorTool {
public:
    void Press(ToolState& state, ToolInput input) override {
        FloodFill(state.Session, input.Cell, state.Options.DrawChar);
    }
};

} // namespace

void FloodFill(EditorSession& session, CellPos start, const QString& text) {
    if (!session.Inside(start))
        return;
    const char32_t target = session.CellValue(start.Col, start.Row);
    const char32_t value = session.ValueOf(text);
    const auto blank = [](char32_t c) { return c == 0 || c == U' '; };
    const bool blankTarget = blank(target);
    // A cell holding what the fill would write again is no cell to fill.
    if (blankTarget ? blank(value)
                    : value == target || session.Standalone(value, 0) == target ||
                          session.Standalone(value, 1) == target)
        return;
    const auto same = [&](const CellRow* row, int col) {
        const char32_t c = CellIn(row, col);
        return blankTarget ? blank(c) : c == target;
    };
    const int width = session.Width();
    const int height = session.Height();
    // Scan lines: each seed grows into the run of matching cells around it,
    // which is filled at once; the rows above and below get one seed for
    // every matching run next to it. The seeds wait in a vector, never on
    // the call stack.
    std::vector<CellPos> seeds{start};
    session.BeginStep();
    while (!seeds.empty()) {
        const CellPos seed = seeds.back();
        seeds.pop_back();
        const CellRow* row = session.RowCells(seed.Row);
        if (!same(row, seed.Col))
            continue;
        int left = seed.Col;
        while (left > 0 && same(row, left - 1))
            --left;
        int right = seed.Col;
        while (right + 1 < width && same(row, right + 1))
            ++right;
        session.WriteRun(left, seed.Row, right - left + 1, value);
        for (const int next : {seed.Row - 1, seed.Row + 1}) {
            if (next < 0 || next >= height)
                continue;
            const CellRow* cells = session.RowCells(next);
            bool inRun = false;
            for (int col = left; col <= right; ++col) {
                const bool match = same(cells, col);
                if (match && !inRun)
                    seeds.push_back({col, next});
                inRun = match;
            }
        }
    }
    session.EndStep();
}

std::unique_ptr<EditorTool> MakeFillTool() {
    return std::make_unique<FillTool>();
}

} // namespace tg
