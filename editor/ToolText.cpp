// The text tool: a click puts the caret; typed characters are written from it
// to the right, Enter goes to the next row at the column where the line's
// typing began, Backspace erases the cell before the caret. The arrow keys
// move the caret without drawing. Every key is one undo step.
#include "editor/EditorTool.h"

#include <algorithm>

namespace tg {
namespace {

class TextTool : public EditorTool {
public:
    void Press(ToolState& state, ToolInput input) override {
        state.Selection = {};
        LineStart = input.Cell.Col;
    }
    void CaretMoved(ToolState& state, CellPos) override { LineStart = state.Caret.Col; }
    bool Key(ToolState& state, ToolKey key, const QString& text) override {
        EditorSession& session = state.Session;
        CellPos& caret = state.Caret;
        switch (key) {
        case ToolKey::Text: {
            session.BeginStep();
            for (const QStringView cell : SplitCells(text)) {
                session.WriteValue(caret.Col, caret.Row, session.ValueOf(cell));
                // At the right edge the caret stays on the last column.
                caret.Col = std::min(caret.Col + 1, session.Width() - 1);
            }
            session.EndStep();
            return true;
        }
        case ToolKey::Enter:
            caret = {std::min(LineStart, session.Width() - 1),
                     std::min(caret.Row + 1, session.Height() - 1)};
            return true;
        case ToolKey::Backspace:
            if (caret.Col > 0) {
                --caret.Col;
                session.WriteValue(caret.Col, caret.Row, 0);
            }
            return true;
        default:
            return false;
        }
    }

private:
    int LineStart = 0;
};

} // namespace

std::unique_ptr<EditorTool> MakeTextTool() {
    return std::make_unique<TextTool>();
}

} // namespace tg
