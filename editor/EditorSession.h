#pragma once
// The character canvas of the Editor page, without widgets: a sparse store of
// cells addressed (column, row) from (0, 0), the canvas size that decides which
// of them are shown and saved, drawing in steps that can be undone, and the
// editor text file.
//
// A cell is empty (never written, or cleared), or holds one character as the
// user sees it (drawn, typed, pasted, loaded, or " " when erased): one code
// point, or a base with its combining marks (a grapheme cluster). A cell is
// stored as one char32_t: 0 is empty, a value below 0x110000 is that code
// point, and a value from ClusterBase up names a cluster of several code points
// kept once in the session's cluster table. Cells outside the canvas keep
// their text; cells beyond the largest canvas (MaxCanvasSize across or down)
// could never be shown or saved, so they are not kept.

#include "common/TextCodec.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <string>
#include <vector>

namespace tg {

// The largest canvas the grid takes, in cells across and down.
constexpr int MaxCanvasSize = 10000;
// The largest cell the grid shows, in pixels.
constexpr int MaxCellSize = 1000;
// Editor files larger than this are not loaded: the largest canvas saved
// with a character of up to four UTF-8 bytes in every cell, a byte-order mark
// and CR LF after every row.
constexpr qint64 MaxEditorFileSize = 3 + qint64(MaxCanvasSize) * (4 * qint64(MaxCanvasSize) + 2);
// A cell value from here up names a cluster of the session's table.
constexpr char32_t ClusterBase = 0x110000;

// A canvas size as typed (any int) within the cap; values below 1 stay as
// they are, since the field keeps them.
inline int CappedCanvasSize(int value) {
    return value > MaxCanvasSize ? MaxCanvasSize : value;
}
// The columns or rows the grid shows for a canvas size: 1 to MaxCanvasSize.
inline int ShownCanvasSize(int value) {
    return value < 1 ? 1 : CappedCanvasSize(value);
}
// The pixels the grid shows for a cell size: 1 to MaxCellSize.
inline int ShownCellSize(int value) {
    return value < 1 ? 1 : (value > MaxCellSize ? MaxCellSize : value);
}

struct CellPos {
    int Col = 0;
    int Row = 0;
    friend bool operator==(CellPos a, CellPos b) { return a.Col == b.Col && a.Row == b.Row; }
};

// A piece of a row: the cells from Col on, 0 for an empty cell inside it. A
// row is its pieces in order of column; a piece neither starts nor ends with an
// empty cell, holds no run of PieceGap empty cells, and the pieces of a row are
// at least PieceGap empty cells apart. So a row holds about its written cells,
// a write reaches only the pieces near it, and the pieces follow from the
// cells alone.
struct CellPiece {
    int Col = 0;
    std::u32string Cells;
    int End() const { return Col + static_cast<int>(Cells.size()); }
};
using CellRow = std::vector<CellPiece>;
constexpr int PieceGap = 32;
// The value of a cell of a row (null: an empty row), 0 when it is empty.
char32_t CellIn(const CellRow* row, int col);

// A rectangle of cells, Left..Right and Top..Bottom included.
struct CellRect {
    int Left = 0;
    int Top = 0;
    int Right = -1;
    int Bottom = -1;
    static CellRect Spanning(CellPos a, CellPos b);
    int Width() const { return Right - Left + 1; }
    int Height() const { return Bottom - Top + 1; }
    bool IsEmpty() const { return Right < Left || Bottom < Top; }
    bool Contains(CellPos cell) const {
        return cell.Col >= Left && cell.Col <= Right && cell.Row >= Top && cell.Row <= Bottom;
    }
    friend bool operator==(const CellRect&, const CellRect&) = default;
};

// The cells of the straight line from a to b, both ends included, each
// neighbouring the one before it in one of the eight directions.
std::vector<CellPos> LineCells(CellPos a, CellPos b);

// The characters of a line as the user sees them: each code point with the
// combining marks (and joiners) that follow it.
std::vector<QStringView> SplitCells(QStringView line);
// The first character of a text as the user sees it (empty for empty text).
QStringView FirstCell(QStringView text);

// An editor text file as read: its lines and the format they came in.
struct EditorText {
    QStringList Lines;
    TextFormat Format;
};
// The lines of an editor text file: the bytes are decoded (valid UTF-8 holding
// a byte above 0x7F as UTF-8, its byte-order mark skipped and remembered;
// anything else as Windows-1252, every byte a character), the text stops at
// the first byte 0, and is split at CR LF, a lone CR or a lone LF; a last line
// without a line end is a line.
EditorText ReadEditorFile(const QByteArray& bytes);
// The lines alone.
QStringList ReadEditorText(const QByteArray& bytes);

class EditorSession {
public:
    EditorSession() = default;

    // The canvas: what is shown, cleared and saved. Both are clamped to
    // 1..MaxCanvasSize.
    int Width() const { return CanvasWidth; }
    int Height() const { return CanvasHeight; }
    void SetSize(int width, int height);
    bool Inside(CellPos cell) const {
        return cell.Col >= 0 && cell.Row >= 0 && cell.Col < CanvasWidth && cell.Row < CanvasHeight;
    }

    // The text of a cell: empty or one character; any cell may be asked.
    QString Cell(int col, int row) const;
    // The stored value of a cell, 0 when it is empty.
    char32_t CellValue(int col, int row) const;
    // The stored pieces of a row, inside or outside the canvas; null when the
    // row holds nothing.
    const CellRow* RowCells(int row) const;
    // The values of count cells of a row from col on (0 for empty cells).
    std::u32string RowSpan(int col, int row, int count) const;
    // The value for the first character of a text (0 for empty text), and
    // the text of a value.
    char32_t ValueOf(QStringView text);
    QString TextOf(char32_t value) const;
    // The values of the characters of a line.
    std::u32string ValuesOf(QStringView line);
    // The value a cell at col takes for a value written there, so that a
    // saved row reads back into the same cells: a character that joins the
    // one before it (a combining mark alone, a joiner) gets a no-break space
    // (or, where a space does not hold it, a dotted circle) in front unless
    // it is first in its row, and one that joins the one after it (U+0600
    // and its kind) a no-break space behind. Every write goes through it.
    char32_t Standalone(char32_t value, int col);

    // Writes text (empty, or its first character) into a cell, inside or
    // outside the canvas; positions beyond the largest canvas are ignored.
    // Outside a step the write is a step of its own.
    void Write(int col, int row, const QString& text);
    void WriteValue(int col, int row, char32_t value);
    // Writes values into a row from col on (0 empties a cell), as one change.
    void WriteSpan(int col, int row, std::u32string_view values);
    // Writes count cells of one value into a row from col on, as one change.
    void WriteRun(int col, int row, int count, char32_t value);

    // Steps group writes for undo: everything between BeginStep and EndStep is
    // undone at once. Nested calls join the outer step.
    void BeginStep();
    void EndStep();
    bool InStep() const { return Depth > 0; }
    // Takes back every write of the open step, which stays open: a tool's
    // preview is drawn into the open step and taken back this way.
    void RevertOpen();

    // Empties every cell of the canvas (one step); cells outside keep theirs.
    void Clear();
    // Clears the canvas and writes line i, character j into cell (j, i), as
    // one step (up to the largest canvas). The file's name and format become
    // the session's, and undoing the step gives the earlier ones back.
    void Load(const QStringList& lines, const QString& fileName = QString(),
              TextFormat format = TextFormat());
    // Writes the lines at the top left, growing nothing (one step).
    void Place(const QStringList& lines, CellPos at);

    bool CanUndo() const { return !Undone.empty() || !Open.Changes.empty(); }
    bool CanRedo() const { return !Redone.empty(); }
    // Undoes or redoes the last step; false when there is none or a step is
    // open. The newest MaxSteps steps are kept, fewer when they hold more than
    // MaxCost bytes; the newest step is always kept.
    bool Undo();
    bool Redo();
    // Whether the cells differ from the last save or load (by steps).
    bool Modified() const;
    void MarkSaved();

    // The name (without folder) and format of the last file loaded.
    const QString& FileName() const { return LoadedName; }
    TextFormat FileFormat() const { return LoadedFormat; }

    // The canvas as rows of Width() characters, empty cells as blanks.
    QStringList Rows() const;
    // The rows with trailing blanks and trailing empty rows dropped.
    QStringList TrimmedRows() const;
    // The rows of a rectangle (any cells), empty cells as blanks.
    QStringList BlockRows(const CellRect& rect) const;
    // The editor text file: every row followed by CR LF, in the format of the
    // file loaded while every character fits it, else in Windows-1252 when
    // every character fits that, else in UTF-8. Trimmed drops trailing blanks
    // and trailing empty rows.
    QByteArray SaveText(bool trimmed = false) const;
    // The rows each followed by LF, for the clipboard.
    QString CopyText() const;

    // How many cells hold text, inside or outside the canvas.
    qsizetype StoredCells() const;
    // The bytes held by the undo and redo steps.
    std::size_t StepBytes() const { return StoredCost; }

    static constexpr std::size_t MaxSteps = 200;
    static constexpr std::size_t MaxCost = 128 * 1024 * 1024;

private:
    // Cells from Col on in one row before and after. An empty Before stands
    // for empty cells, and Run > 0 for After's one value Run times, so large
    // plain areas cost little.
    struct Change {
        int Col;
        int Row;
        std::u32string Before;
        std::u32string After;
        std::uint32_t Run = 0;
        std::size_t Length() const { return Run > 0 ? Run : After.size(); }
    };
    struct Step {
        std::vector<Change> Changes;
        bool FileChanged = false;
        QString NameBefore, NameAfter;
        TextFormat FormatBefore, FormatAfter;
        std::uint64_t Serial = 0;
    };

    void Put(int col, int row, char32_t value);
    void PutSpan(int col, int row, std::u32string_view values);
    void PutRun(int col, int row, std::size_t count, char32_t value);
    // Empties count cells of a row from col on.
    void Erase(int col, int row, std::size_t count);
    // The cells of a row from col on before a write, empty when all are.
    std::u32string Before(int col, int row, std::size_t count) const;
    void Apply(const Step& step, bool forward);
    void ApplyChange(const Change& change, bool forward);
    std::uint64_t TopSerial() const { return Undone.empty() ? 0 : Undone.back().Serial; }
    static std::size_t Cost(const Step& step);

    // The rows by number, as far as the last row written.
    std::vector<CellRow> Store;
    // Clusters of several code points, by value - ClusterBase.
    std::vector<QString> Clusters;
    QHash<QString, char32_t> ClusterIds;
    // Standalone's answers by value: first in a row, and further on.
    QHash<char32_t, std::pair<char32_t, char32_t>> Alone;
    int CanvasWidth = 100;
    int CanvasHeight = 100;
    int Depth = 0;
    Step Open;
    std::vector<Step> Undone;
    std::vector<Step> Redone;
    std::size_t StoredCost = 0; // bytes held by Undone and Redone
    std::uint64_t NextSerial = 1;
    std::uint64_t SavedSerial = 0;
    bool MarkWhenDone = false; // a load in the open step: it is what was saved
    QString LoadedName;
    TextFormat LoadedFormat;
};

} // namespace tg
