/*
 * Keeps a sparse canvas of cells with an undo history. Each row in Store is a list of pieces
 * sorted by column. Each piece is a run of char32_t values where 0 is an empty cell. A value below
 * ClusterBase is a code point; a value at or above it indexes Clusters, which holds
 * multi-character graphemes. WriteValue, WriteSpan and WriteRun record each change into the Open
 * step between BeginStep and EndStep, and nested pairs merge into one step. EndStep moves the
 * finished step onto Undone. Undo and Redo replay steps through PutSpan, PutRun and Erase, which
 * change cells without recording.
 */
#include "editor/EditorSession.h"

#include <QTextBoundaryFinder>
#include <algorithm>
#include <cstdlib>

namespace tg {

CellRect CellRect::Spanning(CellPos a, CellPos b) {
    return {std::min(a.Col, b.Col), std::min(a.Row, b.Row), std::max(a.Col, b.Col),
            std::max(a.Row, b.Row)};
}

// Both ends are included, and there are max(|dx|, |dy|) + 1 cells; e.g. (0,0) to (3,1) gives
// (0,0), (1,0), (2,1), (3,1).
std::vector<CellPos> LineCells(CellPos a, CellPos b) {
    // Bresenham's line in 64 bits, so distant ends cannot overflow.
    std::vector<CellPos> cells;
    const long long dx = std::llabs(static_cast<long long>(b.Col) - a.Col);
    const long long dy = -std::llabs(static_cast<long long>(b.Row) - a.Row);
    const int sx = a.Col < b.Col ? 1 : -1;
    const int sy = a.Row < b.Row ? 1 : -1;
    cells.reserve(static_cast<std::size_t>(std::max(dx, -dy) + 1));
    long long error = dx + dy;
    CellPos at = a;
    for (;;) {
        cells.push_back(at);
        if (at == b)
            break;
        // A step can move in both column and row at once, which gives a diagonal; the error term
        // keeps the path within half a cell of the true line.
        const long long twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            at.Col += sx;
        }
        if (twice <= dx) {
            error += dx;
            at.Row += sy;
        }
    }
    return cells;
}

// The returned views point into line's storage, so they are only valid while that string is alive
// and unchanged.
std::vector<QStringView> SplitCells(QStringView line) {
    std::vector<QStringView> cells;
    cells.reserve(static_cast<std::size_t>(line.size()));
    // Below U+0300 there are no combining marks and no surrogates: one
    // character a cell, without the cost of the boundary finder.
    const bool simple =
        std::all_of(line.begin(), line.end(), [](QChar c) { return c.unicode() < 0x300; });
    if (simple) {
        for (qsizetype i = 0; i < line.size(); ++i)
            cells.push_back(line.mid(i, 1));
        return cells;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, line.data(), line.size());
    qsizetype start = 0;
    while (start < line.size()) {
        qsizetype end = finder.toNextBoundary();
        // When the finder reports no further boundary, the rest of the line becomes one cell, so
        // the loop always advances and ends.
        if (end <= start)
            end = line.size();
        cells.push_back(line.mid(start, end - start));
        start = end;
    }
    return cells;
}

QStringView FirstCell(QStringView text) {
    if (text.isEmpty())
        return text;
    // Two characters below U+0300 are two cells; a higher first one may be
    // a mark that joins what follows it (U+0600 and its kind).
    if (text.size() == 1 || (text[0].unicode() < 0x300 && text[1].unicode() < 0x300))
        return text.left(1);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    const qsizetype end = finder.toNextBoundary();
    // If the finder finds no boundary, the whole text is treated as a single cell.
    return text.left(end > 0 ? end : text.size());
}

// Reads up to the first NUL byte. Lines may end in CR, LF or CRLF. A final line break does not add
// an empty line, and empty input gives no lines; e.g. "a\r\n\nb" gives "a", "", "b".
EditorText ReadEditorFile(const QByteArray& bytes) {
    qsizetype end = bytes.indexOf('\0');
    if (end < 0)
        end = bytes.size();
    const DecodedText decoded = DecodeText(QByteArrayView(bytes.constData(), end));
    EditorText text;
    text.Format = decoded.Format;
    const QString& all = decoded.Text;
    const QChar* data = all.constData();
    const qsizetype size = all.size();
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < size) {
        const char16_t c = data[i].unicode();
        if (c == u'\r' || c == u'\n') {
            text.Lines.append(all.mid(start, i - start));
            // A CR directly followed by LF counts as one break, while a lone CR is a break of its
            // own.
            i += (c == u'\r' && i + 1 < size && data[i + 1] == u'\n') ? 2 : 1;
            start = i;
        } else {
            ++i;
        }
    }
    if (start < size)
        text.Lines.append(all.mid(start));
    return text;
}

QStringList ReadEditorText(const QByteArray& bytes) {
    return ReadEditorFile(bytes).Lines;
}

void EditorSession::SetSize(int width, int height) {
    CanvasWidth = ShownCanvasSize(width);
    CanvasHeight = ShownCanvasSize(height);
}

// 0 gives an empty string, and so does a cluster index that Clusters does not hold; any other
// value is a single code point.
QString EditorSession::TextOf(char32_t value) const {
    if (value == 0)
        return QString();
    if (value >= ClusterBase) {
        const std::size_t index = value - ClusterBase;
        return index < Clusters.size() ? Clusters[index] : QString();
    }
    return QString::fromUcs4(&value, 1);
}

// Only the first cell of text counts. A single UTF-16 unit or a surrogate pair maps to its code
// point. Longer clusters are interned, so the same text always gets the same value; a new cluster
// takes the next index, and this code never removes an entry.
char32_t EditorSession::ValueOf(QStringView text) {
    const QStringView first = FirstCell(text);
    if (first.isEmpty())
        return 0;
    if (first.size() == 1)
        return first[0].unicode();
    if (first.size() == 2 && first[0].isHighSurrogate() && first[1].isLowSurrogate())
        return QChar::surrogateToUcs4(first[0], first[1]);
    const QString key = first.toString();
    const auto found = ClusterIds.constFind(key);
    if (found != ClusterIds.cend())
        return found.value();
    const char32_t value = ClusterBase + static_cast<char32_t>(Clusters.size());
    Clusters.push_back(key);
    ClusterIds.insert(key, value);
    return value;
}

namespace {

// Whether a character (as the user sees it) joins the one before it, as a
// combining mark or a joiner does, or the one after it, as U+0600 does.
bool JoinsBefore(const QString& text) {
    // If there is no grapheme boundary between the probe 'a' and text, then text attaches to the
    // character before it.
    const QString probe = QLatin1Char('a') + text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, probe);
    finder.setPosition(1);
    return !finder.isAtBoundary();
}

bool JoinsAfter(const QString& text) {
    const QString probe = text + QLatin1Char('a');
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, probe);
    finder.setPosition(text.size());
    return !finder.isAtBoundary();
}

} // namespace

// Values below U+0300 pass unchanged. Other values are looked up in the Alone cache, which stores
// a pair: the value for column 0 and the value for any other column. The cache is built once per
// value.
char32_t EditorSession::Standalone(char32_t value, int col) {
    if (value < 0x300)
        return value;
    auto found = Alone.constFind(value);
    if (found == Alone.cend()) {
        // A no-break space after a character that joins the next one, and
        // before one that joins the one before it (but not first in a row);
        // a dotted circle before a mark that a space does not hold (some
        // spacing marks).
        const QString text = TextOf(value);
        const QChar space(0x00A0);
        // This returns 0 unless ValueOf took all of wanted as one cell. A rejected try can still
        // leave its first cluster interned.
        const auto valueFor = [this](const QString& wanted) {
            const char32_t made = ValueOf(wanted);
            return TextOf(made) == wanted ? made : char32_t(0);
        };
        QString first = text;
        if (JoinsAfter(first))
            first += space;
        char32_t lead = first == text ? value : valueFor(first);
        if (lead == 0)
            lead = value;
        char32_t inside = lead;
        if (JoinsBefore(first)) {
            inside = valueFor(space + first);
            if (inside == 0)
                inside = valueFor(QChar(0x25CC) + first);
            if (inside == 0)
                inside = lead;
        }
        // The results are cached as well, mapping to themselves, so passing a value that
        // Standalone already produced leaves it unchanged. When lead equals value, the last insert
        // decides.
        Alone.insert(inside, {inside, inside});
        Alone.insert(lead, {lead, inside});
        found = Alone.insert(value, {lead, inside});
    }
    return col == 0 ? found->first : found->second;
}

// Cells are stored as they split; Standalone is not applied here.
std::u32string EditorSession::ValuesOf(QStringView line) {
    std::u32string values;
    const std::vector<QStringView> cells = SplitCells(line);
    values.reserve(cells.size());
    for (const QStringView cell : cells) {
        const char32_t value = cell.size() == 1 ? char32_t(cell[0].unicode()) : ValueOf(cell);
        values.push_back(value);
    }
    return values;
}

QString EditorSession::Cell(int col, int row) const {
    return TextOf(CellValue(col, row));
}

namespace {

// An empty view counts as all empty.
bool AllEmpty(std::u32string_view values) {
    return std::all_of(values.begin(), values.end(), [](char32_t c) { return c == 0; });
}

// The first piece of a row that ends after col.
CellRow::const_iterator PieceAfter(const CellRow& row, int col) {
    // This relies on the pieces being sorted and not overlapping, so a binary search finds the
    // first piece with End() > col.
    return std::partition_point(row.begin(), row.end(),
                                [col](const CellPiece& piece) { return piece.End() <= col; });
}

// Cuts piece i of a row where it holds a run of PieceGap empty cells and drops
// the empty cells at its ends. Only the cells from 'from' to 'to' (and the
// runs of empty cells reaching out of them) were written: the rest of the
// piece is in order already.
void Settle(CellRow& row, std::size_t i, int from, int to) {
    std::u32string& cells = row[i].Cells;
    const int base = row[i].Col;
    const int size = static_cast<int>(cells.size());
    // a and b are offsets inside the piece. They are widened over any zeros touching the written
    // range, so a run of zeros only partly written is judged whole.
    int a = std::clamp(from - base, 0, size);
    int b = std::clamp(to - base, 0, size);
    while (a > 0 && cells[static_cast<std::size_t>(a - 1)] == 0)
        --a;
    while (b < size && cells[static_cast<std::size_t>(b)] == 0)
        ++b;
    std::vector<std::pair<int, int>> cuts;
    for (int k = a; k < b;) {
        if (cells[static_cast<std::size_t>(k)] != 0) {
            ++k;
            continue;
        }
        int e = k;
        while (e < b && cells[static_cast<std::size_t>(e)] == 0)
            ++e;
        // A run of zeros is cut at either end of the piece, or when it is at least PieceGap long.
        // A shorter inner run stays, so the piece holds e.g. "ab0cd" as one piece.
        if (k == 0 || e == size || e - k >= PieceGap)
            cuts.emplace_back(k, e);
        k = e;
    }
    if (cuts.empty())
        return;
    CellRow rest;
    // The stretches between consecutive cuts become new pieces. The text before the first cut
    // stays in the original piece, or the piece is dropped if that cut starts at 0.
    int start = cuts.front().second;
    for (std::size_t j = 1; j < cuts.size(); ++j) {
        rest.push_back(
            {base + start, cells.substr(static_cast<std::size_t>(start),
                                        static_cast<std::size_t>(cuts[j].first - start))});
        start = cuts[j].second;
    }
    if (start < size)
        rest.push_back({base + start, cells.substr(static_cast<std::size_t>(start))});
    const auto at = row.begin() + static_cast<std::ptrdiff_t>(i);
    if (cuts.front().first > 0) {
        cells.resize(static_cast<std::size_t>(cuts.front().first));
        // Frees memory only when the capacity is more than about twice what is now held.
        if (cells.capacity() > 2 * cells.size() + 16)
            cells.shrink_to_fit();
        row.insert(at + 1, std::make_move_iterator(rest.begin()),
                   std::make_move_iterator(rest.end()));
    } else {
        const auto after = row.erase(at);
        row.insert(after, std::make_move_iterator(rest.begin()),
                   std::make_move_iterator(rest.end()));
    }
}

} // namespace

// Returns 0 for a missing row, a column in a gap between pieces, or a column past the last piece.
char32_t CellIn(const CellRow* row, int col) {
    if (row == nullptr)
        return 0;
    const auto piece = PieceAfter(*row, col);
    if (piece == row->end() || piece->Col > col)
        return 0;
    return piece->Cells[static_cast<std::size_t>(col - piece->Col)];
}

char32_t EditorSession::CellValue(int col, int row) const {
    return CellIn(RowCells(row), col);
}

// Rows that are out of range and rows with no pieces both give nullptr, so callers treat them
// alike.
const CellRow* EditorSession::RowCells(int row) const {
    if (row < 0 || row >= static_cast<int>(Store.size()) ||
        Store[static_cast<std::size_t>(row)].empty())
        return nullptr;
    return &Store[static_cast<std::size_t>(row)];
}

// Returns count values starting at col, with 0 where nothing is stored. A negative count gives an
// empty string.
std::u32string EditorSession::RowSpan(int col, int row, int count) const {
    std::u32string values(static_cast<std::size_t>(std::max(count, 0)), 0);
    const CellRow* cells = RowCells(row);
    if (cells == nullptr || count <= 0)
        return values;
    const int end = col + count;
    for (auto piece = PieceAfter(*cells, col); piece != cells->end() && piece->Col < end; ++piece) {
        const int from = std::max(col, piece->Col);
        const int to = std::min(end, piece->End());
        std::copy(piece->Cells.begin() + (from - piece->Col),
                  piece->Cells.begin() + (to - piece->Col), values.begin() + (from - col));
    }
    return values;
}

void EditorSession::Put(int col, int row, char32_t value) {
    PutSpan(col, row, std::u32string_view(&value, 1));
}

// Writes cells without recording them. The zeros in values are stored first and then removed by
// Settle. A row past the end of Store is only created when the write holds a non-empty value.
void EditorSession::PutSpan(int col, int row, std::u32string_view values) {
    if (values.empty() || row < 0)
        return;
    const bool holdsEmpty = std::find(values.begin(), values.end(), U'\0') != values.end();
    if (row >= static_cast<int>(Store.size())) {
        if (AllEmpty(values))
            return;
        Store.resize(static_cast<std::size_t>(row) + 1);
    }
    CellRow& cells = Store[static_cast<std::size_t>(row)];
    const int end = col + static_cast<int>(values.size());
    // The pieces the write overlaps or comes closer to than PieceGap.
    const auto lo = std::partition_point(cells.begin(), cells.end(), [col](const CellPiece& piece) {
        return piece.End() + PieceGap <= col;
    });
    const auto hi = std::partition_point(
        lo, cells.end(), [end](const CellPiece& piece) { return piece.Col < end + PieceGap; });
    const auto i = static_cast<std::size_t>(lo - cells.begin());
    // With no nearby piece, a new piece is inserted at lo, which keeps the pieces sorted. An
    // all-empty write there changes nothing.
    if (lo == hi) {
        if (AllEmpty(values))
            return;
        cells.insert(lo, CellPiece{col, std::u32string(values)});
        if (holdsEmpty)
            Settle(cells, i, col, end);
    } else if (hi - lo == 1 && lo->Col <= col) {
        // Inside the piece or past its end: written in place.
        std::u32string& piece = lo->Cells;
        if (end > lo->End())
            piece.resize(static_cast<std::size_t>(end - lo->Col), 0);
        std::copy(values.begin(), values.end(), piece.begin() + (col - lo->Col));
        if (holdsEmpty)
            Settle(cells, i, col, end);
    } else {
        const int first = std::min(col, lo->Col);
        const int last = std::max(end, std::prev(hi)->End());
        std::u32string merged(static_cast<std::size_t>(last - first), 0);
        for (auto piece = lo; piece != hi; ++piece)
            std::copy(piece->Cells.begin(), piece->Cells.end(),
                      merged.begin() + (piece->Col - first));
        std::copy(values.begin(), values.end(), merged.begin() + (col - first));
        cells.erase(std::next(lo), hi);
        cells[i] = CellPiece{first, std::move(merged)};
        if (holdsEmpty)
            Settle(cells, i, first, last);
    }
    // Swapping with an empty row releases the memory an emptied row still held.
    if (cells.empty())
        CellRow().swap(cells);
}

// Changes cells without recording. For a long range, the overlapped pieces are removed and only
// their outer remains are kept.
void EditorSession::Erase(int col, int row, std::size_t count) {
    if (count == 0 || row < 0 || row >= static_cast<int>(Store.size()))
        return;
    if (count < static_cast<std::size_t>(PieceGap)) {
        // A short gap may keep a piece whole: written as empty cells.
        PutSpan(col, row, std::u32string(count, 0));
        return;
    }
    CellRow& cells = Store[static_cast<std::size_t>(row)];
    const int end = col + static_cast<int>(count);
    const auto first = std::partition_point(
        cells.begin(), cells.end(), [col](const CellPiece& piece) { return piece.End() <= col; });
    const auto last = std::partition_point(
        first, cells.end(), [end](const CellPiece& piece) { return piece.Col < end; });
    if (first == last)
        return;
    // What stays of the pieces at both ends, without its empty ends.
    CellRow kept;
    // When first and prev(last) are the same piece, both its left and right remains are kept from
    // it. kept is built before the erase, so the reference back stays valid.
    if (first->Col < col) {
        std::u32string left = first->Cells.substr(0, static_cast<std::size_t>(col - first->Col));
        while (!left.empty() && left.back() == 0)
            left.pop_back();
        if (!left.empty())
            kept.push_back({first->Col, std::move(left)});
    }
    const CellPiece& back = *std::prev(last);
    if (back.End() > end) {
        // skip starts at the first cell after the erased range and moves past leading zeros, so
        // the kept right part starts at its first non-empty cell.
        std::size_t skip = static_cast<std::size_t>(end - back.Col);
        while (skip < back.Cells.size() && back.Cells[skip] == 0)
            ++skip;
        if (skip < back.Cells.size())
            kept.push_back({back.Col + static_cast<int>(skip), back.Cells.substr(skip)});
    }
    const auto at = cells.erase(first, last);
    cells.insert(at, std::make_move_iterator(kept.begin()), std::make_move_iterator(kept.end()));
    if (cells.empty())
        CellRow().swap(cells);
}

// A run of 0 is an erase, so no string of zeros is built for long empty runs.
void EditorSession::PutRun(int col, int row, std::size_t count, char32_t value) {
    if (value == 0)
        Erase(col, row, count);
    else
        PutSpan(col, row, std::u32string(count, value));
}

// Writes outside 0 to MaxCanvasSize - 1 are ignored. Only the first cell of text is written.
void EditorSession::Write(int col, int row, const QString& text) {
    if (col < 0 || row < 0 || col >= MaxCanvasSize || row >= MaxCanvasSize)
        return;
    WriteValue(col, row, ValueOf(text));
}

// The Begin/End pair makes a lone call its own undo step, and folds it into an enclosing step if
// one is open. Nothing is recorded if the cell already holds the value.
void EditorSession::WriteValue(int col, int row, char32_t value) {
    if (col < 0 || row < 0 || col >= MaxCanvasSize || row >= MaxCanvasSize)
        return;
    value = Standalone(value, col);
    const char32_t before = CellValue(col, row);
    BeginStep();
    if (before != value) {
        Open.Changes.push_back({col, row,
                                before == 0 ? std::u32string() : std::u32string(1, before),
                                std::u32string(1, value)});
        Put(col, row, value);
    }
    EndStep();
}

// Returns an empty string when no stored cell lies in the range. Otherwise it returns all count
// values, zeros included. The empty string is how a change records that the range was empty
// before.
std::u32string EditorSession::Before(int col, int row, std::size_t count) const {
    const CellRow* cells = RowCells(row);
    const int end = col + static_cast<int>(count);
    if (cells == nullptr)
        return std::u32string();
    const auto piece = PieceAfter(*cells, col);
    if (piece == cells->end() || piece->Col >= end)
        return std::u32string();
    std::u32string before = RowSpan(col, row, static_cast<int>(count));
    return AllEmpty(before) ? std::u32string() : before;
}

void EditorSession::WriteSpan(int col, int row, std::u32string_view values) {
    if (row < 0 || row >= MaxCanvasSize || col >= MaxCanvasSize)
        return;
    // A negative col drops the values that fall left of column 0; e.g. col -2 with 5 values writes
    // the last 3 at column 0.
    if (col < 0) {
        if (static_cast<std::size_t>(-static_cast<long long>(col)) >= values.size())
            return;
        values.remove_prefix(static_cast<std::size_t>(-static_cast<long long>(col)));
        col = 0;
    }
    values = values.substr(0, static_cast<std::size_t>(MaxCanvasSize - col));
    if (values.empty())
        return;
    // A copy is made only once some value is changed by Standalone. values then views alone, which
    // lives until the function returns.
    std::u32string alone;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const char32_t value = Standalone(values[i], col + static_cast<int>(i));
        if (value != values[i] && alone.empty())
            alone = values;
        if (!alone.empty())
            alone[i] = value;
    }
    if (!alone.empty())
        values = alone;
    std::u32string before = Before(col, row, values.size());
    // A write that would change nothing returns before BeginStep, so no change is recorded.
    const bool same = before.empty() ? std::all_of(values.begin(), values.end(),
                                                   [](char32_t c) { return c == 0; })
                                     : before == values;
    if (same)
        return;
    BeginStep();
    PutSpan(col, row, values);
    Open.Changes.push_back({col, row, std::move(before), std::u32string(values)});
    EndStep();
}

void EditorSession::WriteRun(int col, int row, int count, char32_t value) {
    if (row < 0 || row >= MaxCanvasSize || col >= MaxCanvasSize || count <= 0)
        return;
    if (col < 0) {
        count += col;
        col = 0;
    }
    count = std::min(count, MaxCanvasSize - col);
    if (count <= 0)
        return;
    // lead and the rest can differ only when col is 0. In that case the first cell is written
    // alone and the run continues from col + 1, all within one step; e.g. col 0, count 5 gives
    // WriteValue at 0 and a run of 4 from 1.
    const char32_t lead = Standalone(value, col);
    value = Standalone(value, col + 1);
    if (lead != value) {
        // First in its row, the character needs no space before it.
        BeginStep();
        WriteValue(col, row, lead);
        WriteRun(col + 1, row, count - 1, value);
        EndStep();
        return;
    }
    const auto length = static_cast<std::size_t>(count);
    std::u32string before = Before(col, row, length);
    const bool same = before.empty() ? value == 0
                                     : std::all_of(before.begin(), before.end(),
                                                   [value](char32_t c) { return c == value; });
    if (same)
        return;
    BeginStep();
    PutRun(col, row, length, value);
    // The change keeps one value in After and the length in Run. ApplyChange repeats that value on
    // redo instead of storing a full string.
    Open.Changes.push_back({col, row, std::move(before), std::u32string(1, value),
                            static_cast<std::uint32_t>(length)});
    EndStep();
}

// Estimates the memory a step holds. EndStep keeps StoredCost, the sum of these estimates, below
// MaxCost.
std::size_t EditorSession::Cost(const Step& step) {
    std::size_t cost = sizeof(Step);
    for (const Change& change : step.Changes) {
        cost += sizeof(Change);
        // Short strings live inside the change itself.
        if (change.Before.capacity() > 3)
            cost += change.Before.capacity() * sizeof(char32_t);
        if (change.After.capacity() > 3)
            cost += change.After.capacity() * sizeof(char32_t);
    }
    return cost;
}

void EditorSession::BeginStep() {
    ++Depth;
}

void EditorSession::EndStep() {
    // Only the outermost EndStep closes the step. An EndStep with no open step is ignored.
    if (Depth == 0 || --Depth > 0)
        return;
    // A step with no cell change and no file change is dropped, and the redo history stays as it
    // was.
    if (Open.Changes.empty() && !Open.FileChanged)
        return;
    // A new step discards everything that could be redone, along with its cost.
    for (const Step& step : Redone)
        StoredCost -= Cost(step);
    Redone.clear();
    Open.Serial = NextSerial++;
    // MarkWhenDone is set by Load, so a freshly loaded file reads as unmodified.
    if (MarkWhenDone)
        SavedSerial = Open.Serial;
    MarkWhenDone = false;
    StoredCost += Cost(Open);
    Undone.push_back(std::move(Open));
    Open = Step();
    // The oldest steps go first when there are too many or they hold too much;
    // the newest is always kept.
    std::size_t drop = 0;
    // The loop stops with at least one step left, even if that step alone exceeds MaxCost.
    while (Undone.size() - drop > 1 && (Undone.size() - drop > MaxSteps || StoredCost > MaxCost)) {
        StoredCost -= Cost(Undone[drop]);
        ++drop;
    }
    if (drop > 0)
        Undone.erase(Undone.begin(), Undone.begin() + static_cast<std::ptrdiff_t>(drop));
}

// Undoes the cells changed so far in the open step and discards it. Depth is left unchanged.
void EditorSession::RevertOpen() {
    Apply(Open, false);
    MarkWhenDone = false;
    Open = Step();
}

void EditorSession::Clear() {
    BeginStep();
    // Piece by piece, so the step records the cells that were written only.
    const int rows = std::min(CanvasHeight, static_cast<int>(Store.size()));
    std::vector<std::pair<int, int>> spans;
    for (int row = 0; row < rows; ++row) {
        spans.clear();
        for (const CellPiece& piece : Store[static_cast<std::size_t>(row)])
            if (piece.Col < CanvasWidth)
                spans.emplace_back(piece.Col, std::min(piece.End(), CanvasWidth) - piece.Col);
        for (const auto& [col, count] : spans)
            WriteRun(col, row, count, 0);
    }
    EndStep();
}

void EditorSession::Load(const QStringList& lines, const QString& fileName, TextFormat format) {
    BeginStep();
    Clear();
    // In nested loads within one step, the name and format recorded as before are those from the
    // step's first load.
    if (!Open.FileChanged) {
        Open.FileChanged = true;
        Open.NameBefore = LoadedName;
        Open.FormatBefore = LoadedFormat;
    }
    Open.NameAfter = LoadedName = fileName;
    Open.FormatAfter = LoadedFormat = format;
    // Lines beyond MaxCanvasSize are dropped. Empty lines are skipped because Clear has already
    // emptied the canvas.
    const qsizetype rows = std::min<qsizetype>(lines.size(), MaxCanvasSize);
    for (qsizetype i = 0; i < rows; ++i) {
        const QString& line = lines[i];
        if (line.isEmpty())
            continue;
        WriteSpan(0, static_cast<int>(i), ValuesOf(line));
    }
    MarkWhenDone = true;
    EndStep();
}

// Writes the lines with their top-left cell at at. WriteSpan clips the parts that fall outside the
// canvas limits.
void EditorSession::Place(const QStringList& lines, CellPos at) {
    BeginStep();
    const qsizetype rows = std::min<qsizetype>(lines.size(), MaxCanvasSize);
    for (qsizetype i = 0; i < rows; ++i)
        WriteSpan(at.Col, at.Row + static_cast<int>(i), ValuesOf(lines[i]));
    EndStep();
}

void EditorSession::ApplyChange(const Change& change, bool forward) {
    if (forward && change.Run > 0)
        PutRun(change.Col, change.Row, change.Run, change.After[0]);
    else if (forward)
        PutSpan(change.Col, change.Row, change.After);
    else if (change.Before.empty())
        PutRun(change.Col, change.Row, change.Length(), 0);
    else
        PutSpan(change.Col, change.Row, change.Before);
}

void EditorSession::Apply(const Step& step, bool forward) {
    if (forward)
        for (const Change& change : step.Changes)
            ApplyChange(change, true);
    else
        for (auto change = step.Changes.rbegin(); change != step.Changes.rend(); ++change)
            ApplyChange(*change, false);
    if (step.FileChanged) {
        LoadedName = forward ? step.NameAfter : step.NameBefore;
        LoadedFormat = forward ? step.FormatAfter : step.FormatBefore;
    }
}

bool EditorSession::Undo() {
    // Undo and Redo are refused while a step is open, since replaying history would mix with the
    // unfinished Open step.
    if (Depth > 0 || Undone.empty())
        return false;
    Step step = std::move(Undone.back());
    Undone.pop_back();
    Apply(step, false);
    Redone.push_back(std::move(step));
    return true;
}

bool EditorSession::Redo() {
    if (Depth > 0 || Redone.empty())
        return false;
    Step step = std::move(Redone.back());
    Redone.pop_back();
    Apply(step, true);
    Undone.push_back(std::move(step));
    return true;
}

bool EditorSession::Modified() const {
    // Changes in a still-open step count as modifications too.
    return TopSerial() != SavedSerial || !Open.Changes.empty();
}

void EditorSession::MarkSaved() {
    SavedSerial = TopSerial();
}

// The rect is inclusive. Empty cells become spaces. Values below 0x10000 are a single QChar;
// higher values are a surrogate pair or a cluster from TextOf.
QStringList EditorSession::BlockRows(const CellRect& rect) const {
    QStringList rows;
    if (rect.IsEmpty())
        return rows;
    rows.reserve(rect.Height());
    for (int row = rect.Top; row <= rect.Bottom; ++row) {
        QString line;
        line.reserve(rect.Width());
        for (const char32_t value : RowSpan(rect.Left, row, rect.Width())) {
            if (value == 0)
                line += QLatin1Char(' ');
            else if (value < 0x10000)
                line += QChar(char16_t(value));
            else
                line += TextOf(value);
        }
        rows.append(line);
    }
    return rows;
}

QStringList EditorSession::Rows() const {
    return BlockRows({0, 0, CanvasWidth - 1, CanvasHeight - 1});
}

QStringList EditorSession::TrimmedRows() const {
    QStringList rows = Rows();
    for (QString& row : rows) {
        qsizetype end = row.size();
        // Empty cells and stored spaces look the same here, so both are trimmed.
        while (end > 0 && row[end - 1] == QLatin1Char(' '))
            --end;
        row.truncate(end);
    }
    while (!rows.isEmpty() && rows.last().isEmpty())
        rows.removeLast();
    return rows;
}

// Every row, the last one included, ends in CRLF. The encoding comes from FormatToKeep, given the
// loaded format and the text.
QByteArray EditorSession::SaveText(bool trimmed) const {
    QString text;
    const QStringList rows = trimmed ? TrimmedRows() : Rows();
    qsizetype size = 0;
    for (const QString& row : rows)
        size += row.size() + 2;
    text.reserve(size);
    for (const QString& row : rows) {
        text += row;
        text += QLatin1String("\r\n");
    }
    return EncodeText(text, FormatToKeep(LoadedFormat, text));
}

// Copies the full canvas untrimmed, with LF after each row.
QString EditorSession::CopyText() const {
    QString text;
    text.reserve(static_cast<qsizetype>(CanvasHeight) * (CanvasWidth + 1));
    for (const QString& row : Rows()) {
        text += row;
        text += QLatin1Char('\n');
    }
    return text;
}

// Counts every non-empty stored value, including values outside the current canvas size.
qsizetype EditorSession::StoredCells() const {
    qsizetype count = 0;
    for (const CellRow& row : Store)
        for (const CellPiece& piece : row)
            count += std::count_if(piece.Cells.begin(), piece.Cells.end(),
                                   [](char32_t c) { return c != 0; });
    return count;
}

} // namespace tg
