// The picker: a click takes the cell's character as the drawing character
// (an empty cell gives a blank).
#include "editor/EditorTool.h"

namespace tg {
namespace {

class PickTool : public EditorTool {
public:
    void Press(ToolState& state, ToolInput input) override {
        const QString text = state.Session.Cell(input.Cell.Col, input.Cell.Row);
        state.Options.DrawChar = text.isEmpty() ? QStringLiteral(" ") : text;
        state.Picked = true;
    }
};

} // namespace

std::unique_ptr<EditorTool> MakePickTool() {
    return std::make_unique<PickTool>();
}

} // namespace tg
