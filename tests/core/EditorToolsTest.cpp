// The editor's tools without the window: each driven by presses, moves,
// releases and keys on cells, checked through the canvas's rows.
#include "editor/EditorTools.h"

#include <gtest/gtest.h>

using tg::CellPos;
using tg::EditorSession;
using tg::EditorTools;
using tg::ToolKey;

namespace {

// A fixture of a session with the given size, 12 x 6 by default, and the tools bound to it.
// Session is declared before Tools, so it is built first and Tools{Session} binds to a finished
// session. Swapping the two members would hand the tools an unbuilt session.
struct Canvas {
    explicit Canvas(int width = 12, int height = 6) { Session.SetSize(width, height); }
    EditorSession Session;
    EditorTools Tools{Session};

    void Use(const char* tool) { Tools.Choose(tg::ToolIndex(tool)); }
    // One whole gesture: a press at from, a single move straight to the end cell, and a release
    // there. The same shift state goes with all three events, so the tools never see the cells in
    // between.
    void Drag(CellPos from, CellPos to, bool shift = false) {
        Tools.Press({from, shift});
        Tools.Move({to, shift});
        Tools.Release({to, shift});
    }
    // A click is a drag of zero length, so it still sends a move before the release.
    void Click(CellPos at) { Drag(at, at); }
    // The canvas's rows with trailing blanks dropped, joined by "|".
    std::string Picture() const {
        // For example, a 12 x 6 canvas with a line on row 1 from column 1 to 5 gives "|
        // #####||||": an empty first row, the line, then four empty rows. That is six rows in all,
        // because an all-blank row chops down to nothing.
        QStringList rows = Session.Rows();
        for (QString& row : rows) {
            while (row.endsWith(QLatin1Char(' ')))
                row.chop(1);
        }
        return rows.join(QLatin1Char('|')).toStdString();
    }
};

} // namespace

TEST(EditorTools, LinesInEveryStyleWithArrowHeadsAndShift) {
    // The cases are a row drawn forwards and then backwards, where the arrow head moves to the
    // left end. They also cover a diagonal drawn with backslashes, a column that ends in v, a
    // single cell drawn as a plus, and box characters whose diagonal ends in an arrow.
    const struct {
        tg::LineStyle Style;
        bool Arrow;
        CellPos From, To;
        // In the first shift case the drag goes 5 across and 2 down, so the line keeps row 1 over
        // columns 1 to 6. In the second it goes 1 across and 3 down, so it keeps column 1 over
        // rows 0 to 3.
        bool Shift;
        const char* Picture;
    } cases[] = {
        {tg::LineStyle::DrawChar, false, {1, 1}, {5, 1}, false, "| #####||||"},
        {tg::LineStyle::Ascii, true, {1, 1}, {5, 1}, false, "| ---->||||"},
        {tg::LineStyle::Ascii, true, {5, 1}, {1, 1}, false, "| <----||||"},
        {tg::LineStyle::Ascii, false, {0, 0}, {3, 3}, false, "\\| \\|  \\|   \\||"},
        {tg::LineStyle::Ascii, true, {3, 0}, {3, 2}, false, "   ||   ||   v|||"},
        {tg::LineStyle::Ascii, false, {2, 2}, {2, 2}, false, "||  +|||"},
        {tg::LineStyle::Box, true, {0, 0}, {2, 2}, false, "\u2572| \u2572|  \u2198|||"},
        {tg::LineStyle::Box, false, {0, 4}, {4, 4}, false, "||||\u2500\u2500\u2500\u2500\u2500|"},
        // Shift keeps it straight: mostly across stays on the press's row.
        {tg::LineStyle::Ascii, false, {1, 1}, {6, 3}, true, "| ------||||"},
        {tg::LineStyle::Ascii, false, {1, 0}, {2, 3}, true, " || || || |||"},
    };
    // A fresh canvas for each case, so neither drawings nor undo history carry over between cases.
    for (const auto& c : cases) {
        Canvas canvas;
        canvas.Use("SpeedButtonLine");
        canvas.Tools.State.Options.Line = c.Style;
        canvas.Tools.State.Options.ArrowHead = c.Arrow;
        canvas.Drag(c.From, c.To, c.Shift);
        // The press cell is streamed on failure to tell the cases apart.
        EXPECT_EQ(canvas.Picture(), c.Picture) << c.From.Col << "," << c.From.Row;
        // One Undo must clear everything: the whole press, move and release is a single undo step,
        // and no preview cell stays stored.
        ASSERT_TRUE(canvas.Session.Undo());
        EXPECT_EQ(canvas.Session.StoredCells(), 0);
    }
}

TEST(EditorTools, APreviewFollowsTheDragAndEscapeLeavesNothing) {
    Canvas canvas;
    // The x is an undo step of its own, as the Undo after the cancelled drag shows.
    canvas.Session.Write(4, 0, QStringLiteral("x"));
    canvas.Use("SpeedButtonLine");
    canvas.Tools.Press({{0, 0}});
    // Mid-drag the preview is already in the rows: seven # from column 0 to 6 cover the x.
    canvas.Tools.Move({{6, 0}});
    EXPECT_EQ(canvas.Picture(), "#######|||||");
    canvas.Tools.Move({{2, 0}}); // the preview shrinks back: x shows again
    EXPECT_EQ(canvas.Picture(), "### x|||||");
    // Cancel comes before Release, so the release that follows commits nothing.
    canvas.Tools.Cancel();
    canvas.Tools.Release({{2, 0}});
    EXPECT_EQ(canvas.Picture(), "    x|||||");
    // The cancelled drag is no step: the undo takes the x.
    ASSERT_TRUE(canvas.Session.Undo());
    EXPECT_EQ(canvas.Session.StoredCells(), 0);

    // Each of these tools is pressed, moved across a 4 x 3 area and cancelled. The canvas is empty
    // after the undo, so any stored cell would be a cancelled preview left behind.
    for (const char* tool : {"SpeedButtonDraw", "SpeedButtonRect", "SpeedButtonErase"}) {
        canvas.Use(tool);
        canvas.Tools.Press({{1, 1}});
        canvas.Tools.Move({{4, 3}});
        canvas.Tools.Cancel();
        EXPECT_EQ(canvas.Session.StoredCells(), 0) << tool;
    }
}

TEST(EditorTools, RectanglesInEveryStyleWithAFill) {
    const struct {
        tg::BoxStyle Style;
        // An empty fill leaves the inside blank. "." and "░" fill the inside cells.
        const char* Fill;
        CellPos From, To;
        const char* Picture;
    } cases[] = {
        {tg::BoxStyle::DrawChar, "", {0, 0}, {3, 2}, "####|#  #|####|||"},
        {tg::BoxStyle::Ascii, ".", {3, 2}, {0, 0}, "+--+||..||+--+|||"},
        {tg::BoxStyle::Light, "", {0, 0}, {2, 2}, "┌─┐|│ │|└─┘|||"},
        {tg::BoxStyle::Heavy, "", {0, 0}, {2, 2}, "┏━┓|┃ ┃|┗━┛|||"},
        {tg::BoxStyle::Double, "░", {0, 0}, {2, 2}, "╔═╗|║░║|╚═╝|||"},
        {tg::BoxStyle::Rounded, "", {1, 1}, {3, 3}, "| ╭─╮| │ │| ╰─╯||"},
        {tg::BoxStyle::Ascii, "", {0, 1}, {3, 1}, "|+--+||||"},
        {tg::BoxStyle::Light, "", {0, 0}, {0, 2}, "│|│|│|||"},
        {tg::BoxStyle::Ascii, "", {2, 2}, {2, 2}, "||  +|||"},
    };
    // The second case is dragged from the lower right to the upper left and gives the same box, so
    // the corners are put in order. The last three cases are one row (ASCII corners with dashes
    // between), one column (only vertical strokes) and one cell (a plus).
    for (const auto& c : cases) {
        Canvas canvas;
        canvas.Use("SpeedButtonRect");
        canvas.Tools.State.Options.Box = c.Style;
        canvas.Tools.State.Options.FillChar = QString::fromUtf8(c.Fill);
        canvas.Drag(c.From, c.To);
        EXPECT_EQ(canvas.Picture(), c.Picture) << int(c.Style);
    }
}

TEST(EditorTools, FillTakesTheConnectedCellsOfOneCharacter) {
    Canvas canvas(6, 4);
    // Row 1 has two trailing blanks, which Picture drops, so that row reads "..#.".
    canvas.Session.Place({QStringLiteral("..#..."), QStringLiteral("..#.  "),
                          QStringLiteral("###..."), QStringLiteral(". ....")},
                         {0, 0});
    canvas.Use("SpeedButtonFill");
    canvas.Tools.State.Options.DrawChar = QStringLiteral("o");
    // From 0,0 the dots at columns 0 and 1 of rows 0 and 1 fill; the # column and the ### row
    // close them in.
    canvas.Click({0, 0});
    EXPECT_EQ(canvas.Picture(), "oo#...|oo#.|###...|. ....");
    // From 5,3 the right-hand dots fill, and row 3 is reached through column 3 of row 2. The dot
    // at 0,3 stays, cut off by the blank at 1,3 and the # above it. The blanks at 4,1 and 5,1 stay
    // because they are not dots.
    canvas.Click({5, 3});
    EXPECT_EQ(canvas.Picture(), "oo#ooo|oo#o|###ooo|. oooo");
    // Empty cells and blanks count as one: both fill.
    canvas.Tools.State.Options.DrawChar = QStringLiteral("~");
    canvas.Click({4, 1});
    EXPECT_EQ(canvas.Picture(), "oo#ooo|oo#o~~|###ooo|. oooo");
    // Each fill click is one step: two undos remove the ~ fill and the second o fill.
    ASSERT_TRUE(canvas.Session.Undo());
    ASSERT_TRUE(canvas.Session.Undo());
    EXPECT_EQ(canvas.Picture(), "oo#...|oo#.|###...|. ....");
    // Filling with the character already there changes nothing.
    canvas.Tools.State.Options.DrawChar = QStringLiteral("#");
    // Because # over # changes nothing, this click adds no step, so the single Undo removes the
    // first o fill.
    canvas.Click({2, 2});
    ASSERT_TRUE(canvas.Session.Undo());
    EXPECT_EQ(canvas.Picture(), "..#...|..#.|###...|. ....");
}

TEST(EditorTools, FillOfAHugeCanvasUsesNoRecursion) {
    // A comb of walls makes the fill wind up and down through every column:
    // a recursive fill would go millions of calls deep.
    const int side = 1000;
    Canvas canvas(side, side);
    // The odd columns are walls. Those with col % 4 == 1 run from row 0 to side - 2, leaving a gap
    // in the last row; those with col % 4 == 3 run from row 1 down, leaving a gap in row 0. The
    // even columns join only through these gaps.
    for (int col = 1; col < side; col += 2)
        for (int row = col % 4 == 1 ? 0 : 1; row < (col % 4 == 1 ? side - 1 : side); ++row)
            canvas.Session.WriteValue(col, row, U'#');
    canvas.Use("SpeedButtonFill");
    canvas.Tools.State.Options.DrawChar = QStringLiteral("o");
    canvas.Click({0, 0});
    EXPECT_EQ(canvas.Session.Cell(side - 2, side - 1), "o");
    EXPECT_EQ(canvas.Session.Cell(0, side - 1), "o");
    // 1000 x 1000 = 1,000,000 cells stored: the 500 even columns fill, each wall holds 999 #, and
    // the 500 empty gap cells fill as well.
    EXPECT_EQ(canvas.Session.StoredCells(), side * side);
}

TEST(EditorTools, TextTypesMovesAndErasesBack) {
    Canvas canvas(8, 3);
    canvas.Use("SpeedButtonText");
    // The click sets the caret to 2,0. Enter goes back to column 2, as row 1's "  o" shows.
    canvas.Click({2, 0});
    EditorTools& tools = canvas.Tools;
    tools.Key(ToolKey::Text, QStringLiteral("Hi "));
    // The accented e takes one cell, column 5, after "Hi " in columns 2 to 4; the ! goes to column
    // 6.
    tools.Key(ToolKey::Text, QString::fromUtf8("e\u0301!")); // e with a combining accent
    EXPECT_EQ(canvas.Session.Cell(5, 0), QString::fromUtf8("e\u0301"));
    tools.Key(ToolKey::Enter);
    tools.Key(ToolKey::Text, QStringLiteral("ok"));
    tools.Key(ToolKey::Backspace);
    EXPECT_EQ(canvas.Picture(), "  Hi " + QString::fromUtf8("e\u0301!").toStdString() + "|  o|");
    // Typing at the right edge keeps the caret on the last column.
    tools.Key(ToolKey::Enter);
    // Eight characters go into columns 2 to 7. a to e land in columns 2 to 6, then f, g and h each
    // land on column 7 and the last one stays: "  abcdeh".
    tools.Key(ToolKey::Text, QStringLiteral("abcdefgh"));
    EXPECT_EQ(canvas.Session.Rows()[2], "  abcdeh");
    EXPECT_EQ(tools.State.Caret, (CellPos{7, 2}));
    // Arrows are not the text tool's: the grid moves the caret.
    EXPECT_FALSE(tools.Key(ToolKey::Left));
    // One Undo empties row 2, so that whole Text call is one undo step.
    ASSERT_TRUE(canvas.Session.Undo());
    EXPECT_EQ(canvas.Session.Rows()[2], "        ");
}

TEST(EditorTools, SelectCopyCutDeleteAndMove) {
    Canvas canvas(8, 4);
    canvas.Session.Place({QStringLiteral("abcd"), QStringLiteral("efgh"), QStringLiteral("ijkl")},
                         {0, 0});
    canvas.Use("SpeedButtonSelect");
    EditorTools& tools = canvas.Tools;
    // With no selection, Copy gives no value at all, not an empty string.
    EXPECT_FALSE(tools.Copy(false).has_value());
    canvas.Drag({1, 0}, {2, 1});
    // Each copied row ends with a newline, the last one included.
    EXPECT_EQ(tools.Copy(false).value_or(QString()), "bc\nfg\n");
    // Dragging inside moves the block; what it leaves is empty.
    canvas.Drag({1, 1}, {5, 2});
    EXPECT_EQ(canvas.Picture(), "a  d|e  h bc|ijkl fg|");
    // The selection follows the block to columns 5 to 6 and rows 1 to 2.
    EXPECT_EQ(tools.State.Selection, (tg::CellRect{5, 1, 6, 2}));
    // The move is a single undo step.
    ASSERT_TRUE(canvas.Session.Undo());
    EXPECT_EQ(canvas.Picture(), "abcd|efgh|ijkl|");
    canvas.Drag({0, 2}, {1, 2});
    // Copy(true) returns the text and blanks the selected cells.
    EXPECT_EQ(tools.Copy(true).value_or(QString()), "ij\n");
    EXPECT_EQ(canvas.Picture(), "abcd|efgh|  kl|");
    canvas.Drag({3, 0}, {3, 1});
    // Delete with a selection returns true and blanks column 3 of rows 0 and 1.
    EXPECT_TRUE(tools.Key(ToolKey::Delete));
    EXPECT_EQ(canvas.Picture(), "abc|efg|  kl|");
}

TEST(EditorTools, PasteFloatsUntilPlacedAndIsCutAtTheEdges) {
    Canvas canvas(6, 4);
    EditorTools& tools = canvas.Tools;
    // With no selection the paste floats at the caret, here 1,1.
    tools.State.Caret = {1, 1};
    // \r\n, a lone \r and \n each end a line, giving three lines; the final \n starts no fourth.
    tools.Paste(QStringLiteral("ab\r\nc\rdef\n")); // chooses the select tool
    EXPECT_EQ(tools.Current(), tg::ToolIndex("SpeedButtonSelect"));
    EXPECT_EQ(canvas.Picture(), "| ab| c| def");
    EXPECT_FALSE(tools.State.Floating.IsEmpty());
    // The arrows move the floating block: one left and one up bring it to 0,0.
    tools.Key(ToolKey::Left);
    tools.Key(ToolKey::Up);
    EXPECT_EQ(canvas.Picture(), "ab|c|def|");
    tools.Key(ToolKey::Enter);
    EXPECT_TRUE(tools.State.Floating.IsEmpty());
    // A single Undo leaves nothing stored: the floating positions were never stored, and putting
    // the block down is one step.
    ASSERT_TRUE(canvas.Session.Undo());
    EXPECT_EQ(canvas.Session.StoredCells(), 0);

    // A click elsewhere puts it down there; Escape drops it.
    tools.State.Selection = {};
    tools.State.Caret = {0, 0};
    tools.Paste(QStringLiteral("xy"));
    // xy lands at 3,3 and 4,3, with the clicked cell as its left end.
    canvas.Click({3, 3});
    EXPECT_EQ(canvas.Picture(), "|||   xy");
    tools.Paste(QStringLiteral("zz"));
    tools.Cancel();
    EXPECT_EQ(canvas.Picture(), "|||   xy");

    // Long lines, many lines and binary text are cut, with a note.
    tools.State.Selection = {};
    tools.State.Caret = {4, 2};
    // From 4,2 on a 6 x 4 canvas there are two columns and two rows left. "12345" keeps 12, 6 goes
    // to row 3 beside the x, and 7 and 8 are dropped.
    tools.Paste(QStringLiteral("12345\n6\n7\n8"));
    EXPECT_EQ(canvas.Picture(), "||    12|   x6");
    EXPECT_FALSE(tools.State.Note.isEmpty());
    tools.Finish();
    tools.State.Selection = {};
    tools.State.Caret = {0, 0};
    // The length 7 keeps the NUL inside the string. Cell 2,0, where the NUL would land, stays
    // empty.
    tools.Paste(QString::fromLatin1("ok\0rest", 7));
    EXPECT_EQ(canvas.Session.Cell(2, 0), "");
    EXPECT_FALSE(tools.State.Note.isEmpty());
}

TEST(EditorTools, PickerTakesTheCellsCharacter) {
    Canvas canvas(1, 1);
    canvas.Session.Write(0, 0, QString::fromUtf8("\u2588"));
    canvas.Use("SpeedButtonPick");
    canvas.Click({0, 0});
    EXPECT_EQ(canvas.Tools.State.Options.DrawChar, QString::fromUtf8("\u2588"));
    EXPECT_TRUE(canvas.Tools.State.Picked);
    // On a 1 x 1 canvas every tool keeps to its one cell.
    for (const tg::ToolEntry& entry : tg::ToolList()) {
        canvas.Use(entry.ObjectName);
        canvas.Drag({0, 0}, {0, 0});
        canvas.Tools.Key(ToolKey::Text, QStringLiteral("ab"));
        canvas.Tools.Key(ToolKey::Enter);
        canvas.Tools.Paste(QStringLiteral("xyz\nw"));
        canvas.Tools.Finish();
        EXPECT_EQ(canvas.Session.StoredCells(), 1) << entry.ObjectName;
    }
}

TEST(EditorTools, ToolKeysAndTheListAgree) {
    const std::vector<tg::ToolEntry>& list = tg::ToolList();
    ASSERT_EQ(list.size(), 8u);
    for (std::size_t i = 0; i < list.size(); ++i) {
        // Each entry's key, lowered, and its object name both map to the entry's position in the
        // list.
        EXPECT_EQ(EditorTools::ToolForKey(QChar::fromLatin1(list[i].Key).toLower()), int(i));
        EXPECT_EQ(tg::ToolIndex(list[i].ObjectName), int(i));
    }
    // The key Z gives -1.
    EXPECT_EQ(EditorTools::ToolForKey(QLatin1Char('Z')), -1);
}
