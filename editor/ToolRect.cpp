// The rectangle: an outline from the press to the release, shown while
// dragging, in the drawing character, ASCII (+ - |) or light, heavy, double or
// rounded box drawing, with an optional character filling its inside.
#include "editor/EditorTool.h"

namespace tg {
namespace {

// Corners and sides: top left, top, top right, left, right, bottom left,
// bottom, bottom right.
struct BoxChars {
    char16_t TopLeft, Top, TopRight, Left, Right, BottomLeft, Bottom, BottomRight;
};

// For DrawChar every entry is zero; DrawBox's value lambda replaces each with the drawing
// character, so these zeros are never written.
BoxChars CharsOf(BoxStyle style) {
    switch (style) {
    case BoxStyle::Ascii:
        return {u'+', u'-', u'+', u'|', u'|', u'+', u'-', u'+'};
    case BoxStyle::Light:
        return {u'\u250C', u'\u2500', u'\u2510', u'\u2502',
                u'\u2502', u'\u2514', u'\u2500', u'\u2518'};
    case BoxStyle::Heavy:
        return {u'\u250F', u'\u2501', u'\u2513', u'\u2503',
                u'\u2503', u'\u2517', u'\u2501', u'\u251B'};
    case BoxStyle::Double:
        return {u'\u2554', u'\u2550', u'\u2557', u'\u2551',
                u'\u2551', u'\u255A', u'\u2550', u'\u255D'};
    case BoxStyle::Rounded:
        return {u'\u256D', u'\u2500', u'\u256E', u'\u2502',
                u'\u2502', u'\u2570', u'\u2500', u'\u256F'};
    case BoxStyle::DrawChar:
        break;
    }
    return {};
}

class RectTool : public EditorTool {
public:
    void Press(ToolState& state, ToolInput input) override {
        Begin(state);
        Start = input.Cell;
        Draw(state, input.Cell);
    }
    void Move(ToolState& state, ToolInput input) override {
        if (!Active)
            return;
        // Reverts the previous outline in the open step before drawing the new one, so the drag
        // leaves only the latest box.
        state.Session.RevertOpen();
        Draw(state, input.Cell);
    }
    void Release(ToolState& state, ToolInput input) override {
        Move(state, input);
        Commit(state);
    }

private:
    void Draw(ToolState& state, CellPos end) {
        DrawBox(state.Session, CellRect::Spanning(Start, end), state.Options.Box,
                state.Options.DrawChar, state.Options.FillChar);
        state.Caret = end;
    }
    CellPos Start;
};

} // namespace

// Writes inside its own BeginStep/EndStep. An empty rectangle returns before any step is opened.
void DrawBox(EditorSession& session, const CellRect& rect, BoxStyle style, const QString& drawChar,
             const QString& fill) {
    if (rect.IsEmpty())
        return;
    session.BeginStep();
    const auto value = [&](char16_t c) {
        return style == BoxStyle::DrawChar ? session.ValueOf(drawChar) : char32_t(c);
    };
    const BoxChars chars = CharsOf(style);
    const int width = rect.Width();
    const int height = rect.Height();
    // A one-row or one-column box has no inside and no separate top and bottom, so it is drawn as
    // a single run.
    if (width == 1 || height == 1) {
        // A single row or column is a line with corners at its ends in ASCII.
        const bool across = height == 1;
        const char32_t side = value(across ? chars.Top : chars.Left);
        // Only ASCII puts corners at the ends: width 5, height 1 gives "+---+", while Light gives
        // "─────".
        const char32_t end = style == BoxStyle::Ascii ? char32_t(u'+') : side;
        const int length = across ? width : height;
        for (int i = 0; i < length; ++i) {
            const char32_t c = (i == 0 || i == length - 1) && length > 1 ? end : side;
            session.WriteValue(rect.Left + (across ? i : 0), rect.Top + (across ? 0 : i),
                               width == 1 && height == 1 ? value(chars.TopLeft) : c);
        }
        session.EndStep();
        return;
    }
    // From here height and width are both at least 2, so the top and bottom rows differ and each
    // holds both of its corners.
    std::u32string top(static_cast<std::size_t>(width), value(chars.Top));
    top.front() = value(chars.TopLeft);
    top.back() = value(chars.TopRight);
    std::u32string bottom(static_cast<std::size_t>(width), value(chars.Bottom));
    bottom.front() = value(chars.BottomLeft);
    bottom.back() = value(chars.BottomRight);
    session.WriteSpan(rect.Left, rect.Top, top);
    session.WriteSpan(rect.Left, rect.Bottom, bottom);
    const char32_t left = value(chars.Left);
    const char32_t right = value(chars.Right);
    const char32_t inside = session.ValueOf(fill);
    for (int row = rect.Top + 1; row < rect.Bottom; ++row) {
        session.WriteValue(rect.Left, row, left);
        // A fill value of 0 leaves the inside as it was. Width above 2 ensures there is an inside
        // column. For example, a 4×3 box fills 2 cells of its single inside row.
        if (inside != 0 && width > 2)
            session.WriteRun(rect.Left + 1, row, width - 2, inside);
        session.WriteValue(rect.Right, row, right);
    }
    session.EndStep();
}

std::unique_ptr<EditorTool> MakeRectTool() {
    return std::make_unique<RectTool>();
}

} // namespace tg
