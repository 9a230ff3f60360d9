// Select, cut, copy, paste and move. Dragging outside the selection selects a
// rectangle; dragging inside it lifts its cells and moves them (one step on
// release). Delete clears the selection, Ctrl+C and Ctrl+X copy and cut it as
// text rows. Pasted text floats as a block at the selection or the caret
// until a click (which moves it there) or Enter puts it down; dragging it or
// the arrow keys move it, Escape drops it. A floating block writes its
// characters over the canvas; the empty places of a lifted selection and of
// short pasted lines let the canvas show through.
#include "editor/EditorTool.h"

#include <algorithm>

namespace tg {
namespace {

// Pasted text is cut at this many lines.
constexpr int MaxPasteLines = 10000;

class SelectTool : public EditorTool {
public:
    void Press(ToolState& state, ToolInput input) override {
        const CellPos cell = input.Cell;
        if (Floating()) {
            if (state.Floating.Contains(cell)) {
                StartDrag(state, cell);
            } else {
                // A click elsewhere puts the block down there.
                At = cell;
                Show(state);
                Finish(state);
                Mode = Idle;
            }
            return;
        }
        if (!state.Selection.IsEmpty() && state.Selection.Contains(cell)) {
            Begin(state);
            Source = state.Selection;
            Block.clear();
            for (int row = Source.Top; row <= Source.Bottom; ++row)
                Block.push_back(state.Session.RowSpan(Source.Left, row, Source.Width()));
            At = {Source.Left, Source.Top};
            Pasted = false;
            StartDrag(state, cell);
            Show(state);
            return;
        }
        Anchor = cell;
        state.Selection = CellRect::Spanning(cell, cell);
        Mode = Selecting;
    }

    void Move(ToolState& state, ToolInput input) override {
        if (Mode == Selecting) {
            state.Selection = CellRect::Spanning(Anchor, input.Cell);
        } else if (Mode == Dragging) {
            At = {DragOrigin.Col + input.Cell.Col - DragFrom.Col,
                  DragOrigin.Row + input.Cell.Row - DragFrom.Row};
            Show(state);
        }
    }

    void Release(ToolState& state, ToolInput input) override {
        Move(state, input);
        if (Mode == Dragging && !Pasted)
            Finish(state);
        Mode = Idle;
    }

    bool Key(ToolState& state, ToolKey key, const QString&) override {
        if (Floating()) {
            switch (key) {
            case ToolKey::Enter:
                Finish(state);
                return true;
            case ToolKey::Left:
            case ToolKey::Right:
            case ToolKey::Up:
            case ToolKey::Down:
                At.Col += key == ToolKey::Left ? -1 : key == ToolKey::Right ? 1 : 0;
                At.Row += key == ToolKey::Up ? -1 : key == ToolKey::Down ? 1 : 0;
                Show(state);
                return true;
            default:
                return false;
            }
        }
        if (key == ToolKey::Delete)
            return Delete(state);
        return false;
    }

    void Cancel(ToolState& state) override {
        if (!Floating()) {
            // Escape without a floating block lets go of the selection.
            state.Selection = {};
            Mode = Idle;
            return;
        }
        EditorTool::Cancel(state);
        state.Floating = {};
        state.Selection = Pasted ? CellRect() : Source;
        Block.clear();
        Mode = Idle;
    }

    void Finish(ToolState& state) override {
        if (!Floating())
            return;
        Commit(state);
        state.Selection = state.Floating;
        state.Floating = {};
        Block.clear();
        Mode = Idle;
    }

    std::optional<QString> Copy(ToolState& state, bool cut) override {
        Finish(state);
        if (state.Selection.IsEmpty())
            return std::nullopt;
        QString text;
        for (const QString& row : state.Session.BlockRows(state.Selection)) {
            text += row;
            text += QLatin1Char('\n');
        }
        if (cut)
            Delete(state);
        return text;
    }

    bool Paste(ToolState& state, const QString& clipboard) override {
        Finish(state);
        EditorSession& session = state.Session;
        const CellPos at = state.Selection.IsEmpty()
                               ? state.Caret
                               : CellPos{state.Selection.Left, state.Selection.Top};
        // Binary text ends at its first zero; lines end at CR LF, CR or LF.
        QStringView text(clipboard);
        const qsizetype zero = text.indexOf(QChar(0));
        bool cutShort = zero >= 0;
        if (zero >= 0)
            text = text.left(zero);
        const int rows = std::max(0, std::min(MaxPasteLines, session.Height() - at.Row));
        const int cols = std::max(0, session.Width() - at.Col);
        Block.clear();
        qsizetype start = 0;
        while (start < text.size()) {
            qsizetype end = start;
            while (end < text.size() && text[end] != u'\r' && text[end] != u'\n')
                ++end;
            if (static_cast<int>(Block.size()) >= rows) {
                cutShort = true;
                break;
            }
            std::u32string values = session.ValuesOf(text.mid(start, end - start));
            if (values.size() > static_cast<std::size_t>(cols)) {
                values.resize(static_cast<std::size_t>(cols));
                cutShort = true;
            }
            Block.push_back(std::move(values));
            start = end;
            if (start < text.size())
                start +=
                    (text[start] == u'\r' && start + 1 < text.size() && text[start + 1] == u'\n')
                        ? 2
                        : 1;
        }
        if (cutShort) {
            state.Note = QStringLiteral("Pasted text cut at the canvas's edges");
            state.NoteKey = QStringLiteral("PasteCut");
        }
        if (Block.empty())
            return true;
        Begin(state);
        Source = {};
        At = at;
        Pasted = true;
        Mode = Idle;
        Show(state);
        return true;
    }

    bool Delete(ToolState& state) override {
        if (Floating() || state.Selection.IsEmpty())
            return false;
        EditorSession& session = state.Session;
        session.BeginStep();
        for (int row = state.Selection.Top; row <= state.Selection.Bottom; ++row)
            session.WriteRun(state.Selection.Left, row, state.Selection.Width(), 0);
        session.EndStep();
        return true;
    }

private:
    enum ModeKind { Idle, Selecting, Dragging };

    bool Floating() const { return Active; }

    void StartDrag(ToolState&, CellPos cell) {
        Mode = Dragging;
        DragFrom = cell;
        DragOrigin = At;
    }

    // Draws the block at At into the open step, from what was there before.
    void Show(ToolState& state) {
        EditorSession& session = state.Session;
        session.RevertOpen();
        if (!Source.IsEmpty())
            for (int row = Source.Top; row <= Source.Bottom; ++row)
                session.WriteRun(Source.Left, row, Source.Width(), 0);
        int width = 0;
        for (std::size_t i = 0; i < Block.size(); ++i) {
            const std::u32string& values = Block[i];
            width = std::max(width, static_cast<int>(values.size()));
            const int row = At.Row + static_cast<int>(i);
            // Runs of characters, leaving the empty places as they are.
            std::size_t col = 0;
            while (col < values.size()) {
                while (col < values.size() && values[col] == 0)
                    ++col;
                std::size_t end = col;
                while (end < values.size() && values[end] != 0)
                    ++end;
                if (end > col)
                    session.WriteSpan(At.Col + static_cast<int>(col), row,
                                      std::u32string_view(values).substr(col, end - col));
                col = end;
            }
        }
        state.Floating = {At.Col, At.Row, At.Col + std::max(width, 1) - 1,
                          At.Row + static_cast<int>(Block.size()) - 1};
        state.Selection = state.Floating;
        state.Caret = {std::clamp(At.Col, 0, session.Width() - 1),
                       std::clamp(At.Row, 0, session.Height() - 1)};
    }

    ModeKind Mode = Idle;
    CellPos Anchor;
    CellPos DragFrom;
    CellPos DragOrigin;
    CellPos At;
    CellRect Source;
    bool Pasted = false;
    std::vector<std::u32string> Block;
};

} // namespace

std::unique_ptr<EditorTool> MakeSelectTool() {
    return std::make_unique<SelectTool>();
}

} // namespace tg
