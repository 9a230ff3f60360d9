#pragma once
// The list of the Editor page's tools and the one that is chosen. The window
// builds a button for every row of the list and hands the grid's events to
// EditorTools, which passes them to the chosen tool.

#include "editor/EditorTool.h"

#include <QChar>
#include <QString>
#include <memory>
#include <vector>

namespace tg {

struct ToolEntry {
    const char* ObjectName; // the button's objectName
    const char* Name;       // its tooltip, before the key
    char Key;               // the key that chooses it
    const char* Face;       // the button's text where it has no picture
    std::unique_ptr<EditorTool> (*Make)();
};

// Every tool, in the order of the buttons. The first is the pencil, the
// second the eraser.
const std::vector<ToolEntry>& ToolList();
// The row of a tool by its button's objectName, -1 when none.
int ToolIndex(const char* objectName);

class EditorTools {
public:
    explicit EditorTools(EditorSession& session);

    int Current() const { return Chosen; }
    // Puts down what the current tool holds and makes another current.
    void Choose(int index);
    // The tool whose key this is (any case), -1 when none.
    static int ToolForKey(QChar key);

    void Press(ToolInput input);
    void Move(ToolInput input);
    void Release(ToolInput input);
    void CaretMoved(CellPos from, CellPos to);
    bool Key(ToolKey key, const QString& text = QString());
    void Cancel();
    void Finish();
    std::optional<QString> Copy(bool cut);
    // Pastes with the select tool (chosen for it), as a floating block.
    void Paste(const QString& text);
    bool Delete();
    // Cancels the preview, then undoes or redoes a step.
    bool Undo();
    bool Redo();

    ToolState State;

private:
    std::vector<std::unique_ptr<EditorTool>> Tools;
    int Chosen = 0;
};

} // namespace tg
