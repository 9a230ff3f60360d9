// The editor's cell store, its undo steps, the stroke line and the editor
// text file, without widgets.
#include "editor/EditorSession.h"
#include "editor/EditorTool.h"

#include <gtest/gtest.h>
#include <memory>

using tg::CellPos;
using tg::EditorSession;

namespace {

std::string Show(const QStringList& lines) {
    std::string text;
    for (const QString& line : lines)
        text += "[" + line.toStdString() + "]";
    return text;
}

} // namespace

TEST(EditorText, SplitsAtEveryLineEndAndStopsAtByteZero) {
    const struct {
        QByteArray Bytes;
        QStringList Lines;
    } cases[] = {
        {QByteArray(), {}},
        {"ab\r\n\r\nc\r\n", {"ab", "", "c"}},
        {"ab\n\nc\n", {"ab", "", "c"}},
        {"ab\r\rc\r", {"ab", "", "c"}},
        {"ab\r\n\nc", {"ab", "", "c"}},        // last line without an end counts
        {"\n", {""}},                          // one empty line
        {"\r\n\r", {"", ""}},                  // CR LF, then a lone CR
        {"a\tb", {"a\tb"}},                    // a tab is a character
        {QByteArray("ab\0cd\nef", 8), {"ab"}}, // the rest after byte 0 is ignored
        {QByteArray("\0abc", 4), {}},
        {"\xEF\xBB\xBFx", {"x"}}, // a UTF-8 byte-order mark is no character
        {"\x80\x81\xFF", {QString::fromUtf8("\xE2\x82\xAC\xC2\x81\xC3\xBF")}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Show(tg::ReadEditorText(c.Bytes)), Show(c.Lines))
            << c.Bytes.toHex().toStdString();
}

TEST(EditorText, SavesRowsOfTheCanvasWithBlanksAndCrLf) {
    EditorSession session;
    EXPECT_EQ(session.SaveText(), QByteArray(100, ' ').append("\r\n").repeated(100));
    EXPECT_EQ(session.SaveText().size(), 10200);

    session.SetSize(3, 2);
    session.Write(0, 0, QStringLiteral("\u20AC"));
    session.Write(2, 1, QStringLiteral("\t"));
    session.Write(5, 0, QStringLiteral("x")); // outside the canvas: not saved
    EXPECT_EQ(session.SaveText(), QByteArray("\x80  \r\n  \t\r\n"));
    EXPECT_EQ(session.CopyText(), QString::fromUtf8("\u20AC  \n  \t\n"));
}

TEST(EditorText, LoadAndSaveGiveACanvasSizedFile) {
    EditorSession session;
    session.SetSize(4, 3);
    session.Load(tg::ReadEditorText("abcdefg\r\nh\r\n\r\nijk\r\nlmn\r\n"));
    EXPECT_EQ(session.SaveText(), QByteArray("abcd\r\nh   \r\n    \r\n"));
    // What lies outside stays and shows when the canvas grows.
    session.SetSize(7, 5);
    EXPECT_EQ(session.SaveText(),
              QByteArray("abcdefg\r\nh      \r\n       \r\nijk    \r\nlmn    \r\n"));
}

TEST(EditorCells, OutsideTheCanvasKeepTheirTextAndClearLeavesThem) {
    EditorSession session;
    session.Write(50, 5, QStringLiteral("#"));
    session.Write(1, 1, QStringLiteral(" "));
    session.SetSize(10, 10);
    EXPECT_EQ(session.Cell(1, 1), " ");
    session.Clear();
    EXPECT_EQ(session.Cell(1, 1), "");
    EXPECT_EQ(session.Cell(50, 5), "#");
    session.SetSize(100, 100);
    EXPECT_EQ(session.Cell(50, 5), "#");
    EXPECT_EQ(session.Cell(-1, 0), "");
    session.Write(-1, 0, QStringLiteral("x")); // ignored
    EXPECT_EQ(session.StoredCells(), 1);
}

TEST(EditorCells, MemoryFollowsTheCellsWrittenAndSizesAreCapped) {
    EditorSession session;
    session.SetSize(INT_MAX, -5);
    EXPECT_EQ(session.Width(), tg::MaxCanvasSize);
    EXPECT_EQ(session.Height(), 1);
    session.SetSize(tg::MaxCanvasSize, tg::MaxCanvasSize);
    session.Write(9999, 9999, QStringLiteral("#"));
    session.Write(0, 0, QStringLiteral("#"));
    EXPECT_EQ(session.StoredCells(), 2);
    const tg::CellRow* row = session.RowCells(5000);
    EXPECT_EQ(row, nullptr);
    // A box's sides far apart: two pieces of one cell, not a row of 10000.
    session.Write(9999, 7, QStringLiteral("|"));
    session.Write(0, 7, QStringLiteral("|"));
    row = session.RowCells(7);
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->size(), 2u);
    EXPECT_EQ((*row)[0].Cells.size() + (*row)[1].Cells.size(), 2u);
    ASSERT_TRUE(session.Undo());
    ASSERT_TRUE(session.Undo());
    // Nothing beyond the largest canvas is kept: it could never show.
    session.Write(tg::MaxCanvasSize, 0, QStringLiteral("x"));
    QStringList lines(tg::MaxCanvasSize + 5, QStringLiteral("y"));
    lines[0] = QString(tg::MaxCanvasSize + 5, QLatin1Char('x'));
    session.Load(lines);
    EXPECT_EQ(session.StoredCells(), 2 * qsizetype(tg::MaxCanvasSize) - 1);
    EXPECT_EQ(session.Cell(tg::MaxCanvasSize - 1, 0), "x");
    EXPECT_EQ(session.Cell(0, tg::MaxCanvasSize - 1), "y");
    ASSERT_TRUE(session.Undo());
    EXPECT_EQ(session.StoredCells(), 2);
    // Emptying cells gives their rows back.
    session.Clear();
    EXPECT_EQ(session.RowCells(9999), nullptr);
    EXPECT_EQ(tg::CappedCanvasSize(0), 0);
    EXPECT_EQ(tg::CappedCanvasSize(-3), -3);
    EXPECT_EQ(tg::CappedCanvasSize(100000), tg::MaxCanvasSize);
    EXPECT_EQ(tg::ShownCellSize(0), 1);
    EXPECT_EQ(tg::ShownCellSize(-7), 1);
}

// Random writes, runs and erasures on a few rows against a plain copy of the
// cells: every cell reads back as written, each row stays in its pieces'
// order (no empty cell at a piece's ends, no long empty run inside, pieces
// apart), and undoing every step empties the canvas again.
TEST(EditorCells, PiecesOfARowReadBackAsWrittenAndUndoToNothing) {
    EditorSession session;
    session.SetSize(tg::MaxCanvasSize, 4);
    std::vector<std::u32string> plain(4, std::u32string(tg::MaxCanvasSize, 0));
    std::uint32_t state = 12345;
    const auto next = [&](std::uint32_t bound) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % bound;
    };
    const auto check = [&](const char* when) {
        for (int row = 0; row < 4; ++row) {
            SCOPED_TRACE(std::string(when) + " row " + std::to_string(row));
            ASSERT_TRUE(session.RowSpan(0, row, tg::MaxCanvasSize) == plain[std::size_t(row)]);
            const tg::CellRow* pieces = session.RowCells(row);
            if (pieces == nullptr)
                continue;
            for (std::size_t i = 0; i < pieces->size(); ++i) {
                const std::u32string& cells = (*pieces)[i].Cells;
                ASSERT_FALSE(cells.empty());
                ASSERT_NE(cells.front(), 0u);
                ASSERT_NE(cells.back(), 0u);
                ASSERT_EQ(cells.find(std::u32string(tg::PieceGap, 0)), std::u32string::npos);
                if (i > 0) {
                    ASSERT_GE((*pieces)[i].Col - (*pieces)[i - 1].End(), tg::PieceGap);
                }
            }
        }
    };
    // Rounds of fewer steps than the undo keeps.
    for (int step = 0; step < 3 * 190; ++step) {
        const int row = int(next(4));
        // Mostly near the start of the row, so the writes meet each other.
        const int col = int(next(step % 7 == 0 ? tg::MaxCanvasSize : 300));
        const int count = int(next(step % 5 == 0 ? 200 : 40)) + 1;
        const char32_t value = next(3) == 0 ? 0 : U'a' + next(3);
        std::u32string& cells = plain[std::size_t(row)];
        const int end = std::min(col + count, tg::MaxCanvasSize);
        switch (next(3)) {
        case 0:
            session.WriteRun(col, row, count, value);
            std::fill(cells.begin() + col, cells.begin() + end, value);
            break;
        case 1: {
            std::u32string values;
            for (int i = 0; i < count; ++i)
                values += next(4) == 0 ? 0 : U'a' + next(3);
            session.WriteSpan(col, row, values);
            std::copy(values.begin(), values.begin() + (end - col), cells.begin() + col);
            break;
        }
        default:
            session.WriteValue(col, row, value);
            cells[std::size_t(col)] = value;
        }
        check("writing");
        if (step % 190 == 189) {
            while (session.Undo())
                ;
            EXPECT_EQ(session.StoredCells(), 0);
            for (int row = 0; row < 4; ++row)
                EXPECT_EQ(session.RowCells(row), nullptr);
            plain.assign(4, std::u32string(tg::MaxCanvasSize, 0));
        }
    }
}

TEST(EditorUndo, StepsOfStrokesClearAndLoadUndoAndRedo) {
    EditorSession session;
    session.SetSize(10, 10);
    EXPECT_FALSE(session.Undo());
    session.BeginStep(); // one stroke
    session.Write(0, 0, QStringLiteral("#"));
    session.Write(1, 0, QStringLiteral("#"));
    session.EndStep();
    session.Write(2, 0, QStringLiteral("@"));  // one click
    session.Write(20, 0, QStringLiteral("o")); // outside: Clear keeps it
    session.Clear();
    session.Load({QStringLiteral("xy")});
    EXPECT_EQ(session.Rows().first(), "xy        ");

    ASSERT_TRUE(session.Undo()); // the load
    EXPECT_EQ(session.Rows().first(), "          ");
    ASSERT_TRUE(session.Undo()); // the clear
    EXPECT_EQ(session.Rows().first(), "##@       ");
    ASSERT_TRUE(session.Undo()); // the outside cell
    ASSERT_TRUE(session.Undo()); // the click
    EXPECT_EQ(session.Rows().first(), "##        ");
    ASSERT_TRUE(session.Undo()); // the whole stroke
    EXPECT_EQ(session.Rows().first(), "          ");
    EXPECT_FALSE(session.Undo());

    ASSERT_TRUE(session.Redo());
    EXPECT_EQ(session.Rows().first(), "##        ");
    // A new step drops what could be redone.
    session.Write(5, 5, QStringLiteral("z"));
    EXPECT_FALSE(session.Redo());
    // A write that changes nothing is no step.
    session.Write(5, 5, QStringLiteral("z"));
    ASSERT_TRUE(session.Undo());
    EXPECT_EQ(session.Cell(5, 5), "");
}

TEST(EditorUndo, KeepsTheNewestStepsWithinTheirLimits) {
    EditorSession session;
    session.SetSize(300, 1);
    for (int col = 0; col < 250; ++col)
        session.Write(col, 0, QStringLiteral("#"));
    int undone = 0;
    while (session.Undo())
        ++undone;
    EXPECT_EQ(undone, int(EditorSession::MaxSteps));
    EXPECT_EQ(session.Rows().first().count(QLatin1Char('#')), 50);

    // Loads of a full large canvas hold many cells each: fewer of them stay.
    session.SetSize(tg::MaxCanvasSize, 1000);
    const QStringList full(1000, QString(tg::MaxCanvasSize, QLatin1Char('x')));
    const QStringList other(1000, QString(tg::MaxCanvasSize, QLatin1Char('y')));
    for (int i = 0; i < 4; ++i)
        session.Load(i % 2 ? other : full);
    undone = 0;
    while (session.Undo())
        ++undone;
    EXPECT_GE(undone, 1);
    EXPECT_LT(undone, 4);
}

TEST(EditorStroke, LineCellsConnectTheEndsWithoutGaps) {
    const struct {
        CellPos A, B;
        std::size_t Count;
    } cases[] = {{{0, 0}, {0, 0}, 1},       {{0, 0}, {20, 0}, 21},  {{3, 9}, {3, 0}, 10},
                 {{0, 0}, {20, 10}, 21},    {{20, 10}, {0, 0}, 21}, {{5, 5}, {0, 12}, 8},
                 {{0, 0}, {9999, 1}, 10000}};
    for (const auto& c : cases) {
        const std::vector<CellPos> cells = tg::LineCells(c.A, c.B);
        ASSERT_EQ(cells.size(), c.Count) << c.B.Col << "," << c.B.Row;
        EXPECT_TRUE(cells.front() == c.A);
        EXPECT_TRUE(cells.back() == c.B);
        for (std::size_t i = 1; i < cells.size(); ++i) {
            EXPECT_LE(std::abs(cells[i].Col - cells[i - 1].Col), 1);
            EXPECT_LE(std::abs(cells[i].Row - cells[i - 1].Row), 1);
        }
    }
}

TEST(EditorText, FilesLoadAndSaveBackByteForByteInTheirEncoding) {
    QByteArray allHigh; // every byte from 0x80 to 0xFF, the undefined ones too
    for (int b = 0x80; b <= 0xFF; ++b)
        allHigh += char(b);
    const struct {
        const char* Name;
        QByteArray Bytes;
        int Width, Height;
        tg::TextEncoding Encoding;
    } cases[] = {
        {"utf-8",
         "\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90 caf\xC3\xA9s\r\n"
         "\xE2\x94\x82\xF0\x9F\x98\x80\xE2\x94\x82 na\xC3\xAFve\r\n",
         9, 2, tg::TextEncoding::Utf8},
        {"utf-8 mark", "\xEF\xBB\xBF\xE2\x96\x88\xE2\x96\x93\r\n", 2, 1, tg::TextEncoding::Utf8},
        {"combining", "e\xCC\x81x\r\n", 2, 1, tg::TextEncoding::Utf8},
        {"windows-1252", allHigh + "\r\n", 128, 1, tg::TextEncoding::Windows1252},
        {"not utf-8", "\xC3\x28\xA9\xFF\r\n", 4, 1, tg::TextEncoding::Windows1252},
        {"ascii", "ab\r\ncd\r\n", 2, 2, tg::TextEncoding::Windows1252},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const tg::EditorText text = tg::ReadEditorFile(c.Bytes);
        EXPECT_EQ(text.Format.Encoding, c.Encoding);
        EditorSession session;
        session.SetSize(c.Width, c.Height);
        session.Load(text.Lines, QStringLiteral("art.txt"), text.Format);
        EXPECT_EQ(session.SaveText().toHex().toStdString(), c.Bytes.toHex().toStdString());
        EXPECT_FALSE(session.Modified());
    }
    // One cell for an emoji and for a letter with its combining accent.
    EditorSession session;
    const tg::EditorText text = tg::ReadEditorFile("\xF0\x9F\x98\x80"
                                                   "e\xCC\x81!");
    session.Load(text.Lines, QString(), text.Format);
    EXPECT_EQ(session.Cell(0, 0), QString::fromUtf8("\xF0\x9F\x98\x80"));
    EXPECT_EQ(session.Cell(1, 0), QString::fromUtf8("e\xCC\x81"));
    EXPECT_EQ(session.Cell(2, 0), "!");
}

// What the editor saved loads back into the same cells, for awkward files and
// for cells that would join their neighbours in a saved row: a combining mark
// or a joiner alone (it would join the cell before it), U+0600 alone (it
// would join the cell after it). Files whose cells need no change save back
// byte for byte.
TEST(EditorText, WhatWasSavedLoadsBackIntoTheSameCells) {
    const auto cells = [](const EditorSession& session) {
        QStringList all;
        for (int row = 0; row < session.Height(); ++row)
            for (int col = 0; col < session.Width(); ++col) // empty as saved: a blank
                all.append(session.Cell(col, row).isEmpty() ? QStringLiteral(" ")
                                                            : session.Cell(col, row));
        return all;
    };
    const auto reload = [](const QByteArray& bytes, int width, int height) {
        auto session = std::make_unique<EditorSession>();
        session->SetSize(width, height);
        const tg::EditorText text = tg::ReadEditorFile(bytes);
        session->Load(text.Lines, QStringLiteral("art.txt"), text.Format);
        return session;
    };
    const struct {
        const char* Name;
        QByteArray Bytes;
        int Width;
        QStringList FirstRow; // the cells of the first row as loaded
        bool SameBytes;
    } cases[] = {
        {"mark first",
         "\xCC\x81"
         "ab\r\n",
         3,
         {"\u0301", "a", "b"},
         true},
        {"prepend first",
         "\xD8\x80"
         "1b\r\n",
         2,
         {"\u06001", "b"},
         true},
        {"prepend last", "ab\xD8\x80\r\n", 4, {"a", "b", "\u0600\u00A0", " "}, false},
        {"emoji",
         "\xF0\x9F\x98\x80\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBDx\r\n",
         3,
         {"\U0001F600", "\U0001F44D\U0001F3FD", "x"},
         true},
        {"cjk wide",
         "\xE6\xBC\xA2\xE5\xAD\x97"
         "ab\r\n",
         4,
         {"\u6F22", "\u5B57", "a", "b"},
         true},
        {"windows-1252", "\xE9t\xE9\x80\r\n", 4, {"\u00E9", "t", "\u00E9", "\u20AC"}, true},
        {"utf-8 with its mark",
         "\xEF\xBB\xBF\xE2\x96\x88"
         "a\r\n",
         2,
         {"\u2588", "a"},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto first = reload(c.Bytes, c.Width, 1);
        EXPECT_EQ(cells(*first).join(u'|').toStdString(), c.FirstRow.join(u'|').toStdString());
        const QByteArray saved = first->SaveText();
        if (c.SameBytes) {
            EXPECT_EQ(saved.toHex().toStdString(), c.Bytes.toHex().toStdString());
        }
        EXPECT_EQ(cells(*reload(saved, c.Width, 1)), cells(*first));
    }
    // Cells written one by one, each of which would join its neighbour.
    EditorSession session;
    session.SetSize(8, 2);
    const char* written[] = {"a", "\u0301", "\u0600", "1", "\u200D", "\u0301", " ", "\u0903"};
    for (int col = 0; col < 8; ++col)
        session.Write(col, 0, QString::fromUtf8(written[col]));
    session.Write(0, 1, QString::fromUtf8("\u0301")); // first in its row: as it is
    EXPECT_EQ(session.Cell(0, 1), QString::fromUtf8("\u0301"));
    EXPECT_EQ(session.Cell(1, 0), QString::fromUtf8("\u00A0\u0301"));
    EXPECT_EQ(cells(*reload(session.SaveText(), 8, 2)), cells(session));
    // A fill over such cells with the character they hold ends.
    session.Write(1, 1, QString::fromUtf8("\u0301"));
    tg::FloodFill(session, {1, 0}, QString::fromUtf8("\u0301"));
    EXPECT_EQ(session.Cell(1, 1), QString::fromUtf8("\u00A0\u0301"));
}

TEST(EditorText, ACharacterBeyondTheCodePageMakesTheFileUtf8AndTrimmedDropsBlanks) {
    EditorSession session;
    session.SetSize(4, 3);
    const tg::EditorText text = tg::ReadEditorFile("\xE9t\xE9\r\n"); // "été" in the code page
    session.Load(text.Lines, QStringLiteral("old.txt"), text.Format);
    EXPECT_EQ(session.SaveText(), QByteArray("\xE9t\xE9 \r\n    \r\n    \r\n"));
    session.Write(1, 1, QString::fromUtf8("\xE2\x94\x80")); // a box-drawing line
    EXPECT_TRUE(session.Modified());
    EXPECT_EQ(session.SaveText(true), QByteArray("\xC3\xA9t\xC3\xA9\r\n \xE2\x94\x80\r\n"));
    ASSERT_TRUE(session.Undo());
    EXPECT_FALSE(session.Modified());
    EXPECT_EQ(session.SaveText(true), QByteArray("\xE9t\xE9\r\n"));
    // Undoing the load gives the earlier name back; an empty canvas saves trimmed as nothing.
    ASSERT_TRUE(session.Undo());
    EXPECT_EQ(session.FileName(), "");
    EXPECT_EQ(session.SaveText(true), QByteArray());
    ASSERT_TRUE(session.Redo());
    EXPECT_EQ(session.FileName(), "old.txt");
}
