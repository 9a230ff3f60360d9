#pragma once
// The Editor page's tools, without widgets. The grid hands a tool the cells
// under the mouse (press, moves with the button held, release) and the keys
// it does not use itself; the tool draws into the session.
//
// A tool's preview is drawn into the session's open step: a press opens a
// step, every move takes back what the step holds (RevertOpen) and draws
// anew, the release closes it, so a whole drag is one undo step. Cancel
// (Escape) takes the preview back and leaves nothing behind; Finish puts down
// whatever is pending (another tool is chosen, a command runs).
//
// Each tool is one file (editor/Tool*.cpp) and one row of the list in
// editor/EditorTools.cpp.

#include "editor/EditorSession.h"

#include <QString>
#include <memory>
#include <optional>

namespace tg {

// How the line tool draws: the drawing character in every cell, ASCII
// (- | / \ +), or box drawing characters.
enum class LineStyle { DrawChar, Ascii, Box };
// How the rectangle tool draws its outline.
enum class BoxStyle { DrawChar, Ascii, Light, Heavy, Double, Rounded };

struct ToolOptions {
    QString DrawChar = QStringLiteral("#");
    LineStyle Line = LineStyle::DrawChar;
    bool ArrowHead = false;
    BoxStyle Box = BoxStyle::DrawChar;
    // The rectangle's inside; empty leaves it as it is.
    QString FillChar;
};

// A cell the mouse is on, with the keys held.
struct ToolInput {
    CellPos Cell;
    bool Shift = false;
    bool Control = false;
};

// Keys a tool may take.
enum class ToolKey { Left, Right, Up, Down, Enter, Backspace, Delete, Text };

// What the tools share: the canvas, the options, the grid's current cell (the
// caret), the selection, the floating block and a note for the status bar.
struct ToolState {
    explicit ToolState(EditorSession& session) : Session(session) {}
    EditorSession& Session;
    ToolOptions Options;
    CellPos Caret;
    CellRect Selection; // empty when nothing is selected
    CellRect Floating;  // the floating block's place; empty when none floats
    QString Note;
    QString NoteKey;     // the note's key among the language's texts
    bool Picked = false; // the drawing character was taken from a cell
};

class EditorTool {
public:
    virtual ~EditorTool() = default;
    virtual void Press(ToolState& state, ToolInput input) = 0;
    virtual void Move(ToolState&, ToolInput) {}
    virtual void Release(ToolState&, ToolInput) {}
    // The caret moved by a navigation key; the caret is already there.
    virtual void CaretMoved(ToolState&, CellPos /*from*/) {}
    // A key the grid passes on; true when the tool used it.
    virtual bool Key(ToolState&, ToolKey, const QString& /*text*/) { return false; }
    // Takes the preview back: nothing of it stays.
    virtual void Cancel(ToolState& state);
    // Puts down what is pending as one undo step.
    virtual void Finish(ToolState& state);
    // The selection's text (cut also clears it, one step); nothing when no
    // selection exists.
    virtual std::optional<QString> Copy(ToolState&, bool /*cut*/) { return std::nullopt; }
    // Text to paste; false when the tool does not paste.
    virtual bool Paste(ToolState&, const QString&) { return false; }
    // Clears the selection; false when there is none.
    virtual bool Delete(ToolState&) { return false; }

protected:
    // The open step of a drag.
    void Begin(ToolState& state);
    void Commit(ToolState& state);
    bool Active = false;
};

// The characters of the line from a to b in a style (the drawing character,
// ASCII or box drawing), with an arrow head at b when asked.
std::vector<std::pair<CellPos, QString>> StyledLine(CellPos a, CellPos b, LineStyle style,
                                                    const QString& drawChar, bool arrowHead);
// Draws the outline of a rectangle (and its inside when fill is not empty).
void DrawBox(EditorSession& session, const CellRect& rect, BoxStyle style, const QString& drawChar,
             const QString& fill);
// Fills the cells connected to start (up, down, left, right) that hold the
// same character as start, within the canvas; an empty cell and a blank
// count as the same. Uses no recursion: any canvas size is safe.
void FloodFill(EditorSession& session, CellPos start, const QString& text);

} // namespace tg
