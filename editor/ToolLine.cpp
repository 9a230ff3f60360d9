// The line: a straight line from the press to the release, shown while
// dragging. Shift keeps it horizontal or vertical. Drawn in the drawing
// character, in ASCII (- | / \, + for a single cell) or in box drawing
// characters, with an optional arrow head at its end.
#include "editor/EditorTool.h"

#include <cstdlib>

namespace tg {
namespace {

enum class Way { None, Across, Down, Falling, Rising };

// Classifies a step by the signs of dx and dy only, so any step with both nonzero counts as
// diagonal. For example, (2,3) to (3,4) gives dx=1, dy=1, the same sign, so Falling; (2,3) to
// (3,2) gives Rising.
Way WayOf(CellPos from, CellPos to) {
    const int dx = to.Col - from.Col;
    const int dy = to.Row - from.Row;
    if (dx != 0 && dy != 0)
        return (dx > 0) == (dy > 0) ? Way::Falling : Way::Rising;
    if (dx != 0)
        return Way::Across;
    return dy != 0 ? Way::Down : Way::None;
}

QString LineChar(Way way, LineStyle style) {
    const bool box = style == LineStyle::Box;
    switch (way) {
    case Way::Across:
        return box ? QStringLiteral("\u2500") : QStringLiteral("-");
    case Way::Down:
        return box ? QStringLiteral("\u2502") : QStringLiteral("|");
    case Way::Falling:
        return box ? QStringLiteral("\u2572") : QStringLiteral("\\");
    case Way::Rising:
        return box ? QStringLiteral("\u2571") : QStringLiteral("/");
    case Way::None:
        break;
    }
    // Way::None, the only cell of a one-cell line, gets a cross: + in ASCII, ┼ in box drawing.
    return box ? QStringLiteral("\u253C") : QStringLiteral("+");
}

QString ArrowChar(CellPos from, CellPos to, LineStyle style) {
    const int dx = to.Col - from.Col;
    const int dy = to.Row - from.Row;
    if (style == LineStyle::Box) {
        static const char16_t arrows[3][3] = {{u'\u2196', u'\u2191', u'\u2197'},
                                              {u'\u2190', u'+', u'\u2192'},
                                              {u'\u2199', u'\u2193', u'\u2198'}};
        // Rows are indexed by dy+1 and columns by dx+1, so both must be -1, 0 or 1. A zero step
        // would land on the middle entry, '+'.
        return QString(QChar(arrows[dy + 1][dx + 1]));
    }
    // In ASCII the horizontal part wins, so a step right and down gives '>'.
    if (dx > 0)
        return QStringLiteral(">");
    if (dx < 0)
        return QStringLiteral("<");
    return dy > 0 ? QStringLiteral("v") : QStringLiteral("^");
}

class LineTool : public EditorTool {
public:
    void Press(ToolState& state, ToolInput input) override {
        // Begin opens the step that Move reverts and Release commits. The press already shows a
        // one-cell line.
        Begin(state);
        Start = input.Cell;
        Draw(state, input);
    }
    void Move(ToolState& state, ToolInput input) override {
        if (!Active)
            return;
        // Reverting the open step first removes the previous preview, so only the line to the
        // current cell remains.
        state.Session.RevertOpen();
        Draw(state, input);
    }
    void Release(ToolState& state, ToolInput input) override {
        // Draws the final position, then Commit makes the whole drag one undo step.
        Move(state, input);
        Commit(state);
    }

private:
    void Draw(ToolState& state, ToolInput input) {
        CellPos end = input.Cell;
        if (input.Shift) {
            // The longer distance wins and ties go horizontal. For example, a start at (0,0) and a
            // mouse at (5,3) give an end of (5,0).
            if (std::abs(end.Col - Start.Col) >= std::abs(end.Row - Start.Row))
                end.Row = Start.Row;
            else
                end.Col = Start.Col;
        }
        for (const auto& [cell, text] : StyledLine(Start, end, state.Options.Line,
                                                   state.Options.DrawChar, state.Options.ArrowHead))
            state.Session.Write(cell.Col, cell.Row, text);
        state.Caret = end;
    }
    CellPos Start;
};

} // namespace

std::vector<std::pair<CellPos, QString>> StyledLine(CellPos a, CellPos b, LineStyle style,
                                                    const QString& drawChar, bool arrowHead) {
    const std::vector<CellPos> cells = LineCells(a, b);
    std::vector<std::pair<CellPos, QString>> line;
    line.reserve(cells.size());
    const std::size_t n = cells.size();
    for (std::size_t i = 0; i < n; ++i) {
        QString text = drawChar;
        if (style != LineStyle::DrawChar) {
            // A cell takes the way of its steps; where a straight step meets
            // a diagonal one, the straight one.
            const Way in = i > 0 ? WayOf(cells[i - 1], cells[i]) : Way::None;
            const Way out = i + 1 < n ? WayOf(cells[i], cells[i + 1]) : Way::None;
            // With steps Falling then Across, in is Falling and out is Across, so the cell takes
            // Across. With Across then Falling it stays Across.
            Way way = in == Way::None ? out : in;
            if (out != Way::None && out != in && (way == Way::Falling || way == Way::Rising))
                way = out;
            text = LineChar(way, style);
        }
        line.emplace_back(cells[i], text);
    }
    // The last cell takes the arrow, pointing along the final step. A one-cell line gets none.
    if (arrowHead && n > 1)
        line.back().second = ArrowChar(cells[n - 2], cells[n - 1], style);
    return line;
}

std::unique_ptr<EditorTool> MakeLineTool() {
    return std::make_unique<LineTool>();
}

} // namespace tg
