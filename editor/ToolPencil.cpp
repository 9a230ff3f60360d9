// The pencil and the eraser: every cell the mouse passes over with the button
// held, and every cell the navigation keys move to, gets the drawing character
// (the eraser: a blank). A stroke from press to release is one undo step.
#include "editor/EditorTool.h"

namespace tg {
namespace {

class StrokeTool : public EditorTool {
public:
    explicit StrokeTool(bool erase) : Erase(erase) {}

    void Press(ToolState& state, ToolInput input) override {
        Begin(state);
        Value = state.Session.ValueOf(Erase ? QStringLiteral(" ") : state.Options.DrawChar);
        Last = input.Cell;
        state.Session.WriteValue(Last.Col, Last.Row, Value);
    }
    // Every cell on the straight line from the last one visited, so a fast
    // stroke leaves no gaps.
    void Move(ToolState& state, ToolInput input) override {
        if (!Active || input.Cell == Last)
            return;
        const std::vector<CellPos> line = LineCells(Last, input.Cell);
        for (std::size_t i = 1; i < line.size(); ++i)
            state.Session.WriteValue(line[i].Col, line[i].Row, Value);
        Last = input.Cell;
        state.Caret = Last;
    }
    void Release(ToolState& state, ToolInput input) override {
        Move(state, input);
        Commit(state);
    }
    void CaretMoved(ToolState& state, CellPos) override {
        const char32_t value =
            state.Session.ValueOf(Erase ? QStringLiteral(" ") : state.Options.DrawChar);
        state.Session.WriteValue(state.Caret.Col, state.Caret.Row, value);
    }

private:
    bool Erase;
    char32_t Value = 0;
    CellPos Last;
};

} // namespace

std::unique_ptr<EditorTool> MakePencilTool() {
    return std::make_unique<StrokeTool>(false);
}

std::unique_ptr<EditorTool> MakeEraserTool() {
    return std::make_unique<StrokeTool>(true);
}

} // namespace tg
