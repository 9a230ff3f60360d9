/*
 * Keeps the Editor page's tools and routes the grid's mouse, caret, key and clipboard events to
 * the chosen one. The tools are built once, in the order of ToolList, so a tool's index in that
 * list is its index here. Before a tool gets a press, key or paste, the shared status-bar note is
 * cleared. Switching tools, pasting into a tool that cannot paste, and undo or redo first put down
 * or take back the current tool's pending work.
 */
#include "editor/EditorTools.h"

#include <cstring>

namespace tg {

std::unique_ptr<EditorTool> MakePencilTool();
std::unique_ptr<EditorTool> MakeEraserTool();
std::unique_ptr<EditorTool> MakeLineTool();
std::unique_ptr<EditorTool> MakeRectTool();
std::unique_ptr<EditorTool> MakeFillTool();
std::unique_ptr<EditorTool> MakeTextTool();
std::unique_ptr<EditorTool> MakeSelectTool();
std::unique_ptr<EditorTool> MakePickTool();

// Built once on first call; its order fixes every tool index, and each entry pairs a button object
// name with a shortcut letter and a factory.
const std::vector<ToolEntry>& ToolList() {
    static const std::vector<ToolEntry> list = {
        {"SpeedButtonDraw", "Draw", 'B', "\u270E", MakePencilTool},
        {"SpeedButtonErase", "Erase", 'E', "\u232B", MakeEraserTool},
        {"SpeedButtonLine", "Line", 'L', "\u2571", MakeLineTool},
        {"SpeedButtonRect", "Rectangle", 'U', "\u25AD", MakeRectTool},
        {"SpeedButtonFill", "Fill", 'G', "\u25A7", MakeFillTool},
        {"SpeedButtonText", "Text", 'T', "T", MakeTextTool},
        {"SpeedButtonSelect", "Select", 'M', "\u2B1A", MakeSelectTool},
        {"SpeedButtonPick", "Pick", 'I', "\u2316", MakePickTool},
    };
    return list;
}

// Linear search by exact name; -1 when no entry matches.
int ToolIndex(const char* objectName) {
    const std::vector<ToolEntry>& list = ToolList();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (std::strcmp(list[i].ObjectName, objectName) == 0)
            return static_cast<int>(i);
    return -1;
}

// Active keeps a drag to a single session step, so a repeated Begin does not nest a second one.
void EditorTool::Begin(ToolState& state) {
    if (Active)
        return;
    Active = true;
    state.Session.BeginStep();
}

void EditorTool::Commit(ToolState& state) {
    if (!Active)
        return;
    Active = false;
    state.Session.EndStep();
}

// The preview is reverted while the step is still open, then the emptied step is closed.
void EditorTool::Cancel(ToolState& state) {
    if (!Active)
        return;
    state.Session.RevertOpen();
    Commit(state);
}

void EditorTool::Finish(ToolState& state) {
    Commit(state);
}

EditorTools::EditorTools(EditorSession& session) : State(session) {
    for (const ToolEntry& entry : ToolList())
        Tools.push_back(entry.Make());
}

// Out-of-range indices and the tool already chosen are ignored; the old tool finishes its pending
// work before the switch.
void EditorTools::Choose(int index) {
    if (index < 0 || index >= static_cast<int>(Tools.size()) || index == Chosen)
        return;
    Tools[static_cast<std::size_t>(Chosen)]->Finish(State);
    Chosen = index;
}

// Case-insensitive: 'g' becomes 'G' and gives index 4, the fill tool.
int EditorTools::ToolForKey(QChar key) {
    const QChar upper = key.toUpper();
    const std::vector<ToolEntry>& list = ToolList();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (upper == QLatin1Char(list[i].Key))
            return static_cast<int>(i);
    return -1;
}

void EditorTools::Press(ToolInput input) {
    State.Note.clear();
    State.NoteKey.clear();
    // The caret moves to the pressed cell before the tool sees the press.
    State.Caret = input.Cell;
    Tools[static_cast<std::size_t>(Chosen)]->Press(State, input);
}

void EditorTools::Move(ToolInput input) {
    Tools[static_cast<std::size_t>(Chosen)]->Move(State, input);
}

void EditorTools::Release(ToolInput input) {
    Tools[static_cast<std::size_t>(Chosen)]->Release(State, input);
}

void EditorTools::CaretMoved(CellPos from, CellPos to) {
    State.Caret = to;
    Tools[static_cast<std::size_t>(Chosen)]->CaretMoved(State, from);
}

bool EditorTools::Key(ToolKey key, const QString& text) {
    State.Note.clear();
    State.NoteKey.clear();
    return Tools[static_cast<std::size_t>(Chosen)]->Key(State, key, text);
}

void EditorTools::Cancel() {
    Tools[static_cast<std::size_t>(Chosen)]->Cancel(State);
}

void EditorTools::Finish() {
    Tools[static_cast<std::size_t>(Chosen)]->Finish(State);
}

std::optional<QString> EditorTools::Copy(bool cut) {
    return Tools[static_cast<std::size_t>(Chosen)]->Copy(State, cut);
}

void EditorTools::Paste(const QString& text) {
    State.Note.clear();
    State.NoteKey.clear();
    if (Tools[static_cast<std::size_t>(Chosen)]->Paste(State, text))
        return;
    // A tool that does not paste hands the paste to the select tool, which is chosen first.
    Choose(ToolIndex("SpeedButtonSelect"));
    Tools[static_cast<std::size_t>(Chosen)]->Paste(State, text);
}

bool EditorTools::Delete() {
    return Tools[static_cast<std::size_t>(Chosen)]->Delete(State);
}

bool EditorTools::Undo() {
    // Session::Undo refuses while a step is open, so any preview is cancelled first.
    Cancel();
    return State.Session.Undo();
}

bool EditorTools::Redo() {
    Cancel();
    return State.Session.Redo();
}

} // namespace tg
