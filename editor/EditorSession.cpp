#include "editor/EditorSession.h"

#include <QTextBoundaryFinder>
#include <algorithm>
#include <cstdlib>

namespace tg {

CellRect CellRect::Spanning(CellPos a, CellPos b) {
    return {std::min(a.Col, b.Col), std::min(a.Row, b.Row), std::max(a.Col, b.Col),
            std::max(a.Row, b.Row)};
}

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
    if (text.size() == 1 || text[1].unicode() < 0x300)
        return text.left(1);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    const qsizetype end = finder.toNextBoundary();
    return text.left(end > 0 ? end : text.size());
}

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

char32_t EditorSession::CellValue(int col, int row) const {
    if (col < 0)
        return 0;
    const std::u32string* cells = RowCells(row);
    if (cells == nullptr || static_cast<std::size_t>(col) >= cells->size())
        return 0;
    return (*cells)[static_cast<std::size_t>(col)];
}

QString EditorSession::TextOf(char32_t value) const {
    if (value == 0)
        return QString();
    if (value >= ClusterBase) {
        const std::size_t index = value - ClusterBase;
        return index < Clusters.size() ? Clusters[index] : QString();
    }
    return QString::fromUcs4(&value, 1);
}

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

const std::u32string* EditorSession::RowCells(int row) const {
    const auto found = Cells.find(row);
    return found == Cells.end() ? nullptr : &found->second;
}

void EditorSession::Put(int col, int row, char32_t value) {
    PutSpan(col, row, std::u32string_view(&value, 1));
}

void EditorSession::PutSpan(int col, int row, std::u32string_view values) {
    if (values.empty())
        return;
    const auto start = static_cast<std::size_t>(col);
    auto found = Cells.find(row);
    if (found == Cells.end()) {
        if (std::all_of(values.begin(), values.end(), [](char32_t c) { return c == 0; }))
            return;
        found = Cells.emplace(row, std::u32string()).first;
    }
    std::u32string& cells = found->second;
    const std::size_t end = start + values.size();
    if (end > cells.size()) {
        // Trailing empty cells are not stored.
        std::size_t used = values.size();
        while (used > 0 && values[used - 1] == 0)
            --used;
        if (start + used > cells.size())
            cells.resize(start + used, 0);
        if (start < cells.size())
            std::copy_n(values.begin(), std::min(values.size(), cells.size() - start),
                        cells.begin() + static_cast<std::ptrdiff_t>(start));
    } else {
        std::copy(values.begin(), values.end(), cells.begin() + static_cast<std::ptrdiff_t>(start));
    }
    // Rows give back the memory of their trailing empty cells.
    while (!cells.empty() && cells.back() == 0)
        cells.pop_back();
    if (cells.empty())
        Cells.erase(found);
}

void EditorSession::PutRun(int col, int row, std::size_t count, char32_t value) {
    if (value == 0) {
        const auto found = Cells.find(row);
        if (found == Cells.end() || static_cast<std::size_t>(col) >= found->second.size())
            return;
        const std::size_t end =
            std::min(found->second.size(), static_cast<std::size_t>(col) + count);
        PutSpan(col, row, std::u32string(end - static_cast<std::size_t>(col), 0));
        return;
    }
    PutSpan(col, row, std::u32string(count, value));
}

void EditorSession::PutRow(int row, const std::u32string& cells) {
    if (cells.empty())
        Cells.erase(row);
    else
        Cells[row] = cells;
}

void EditorSession::ReplaceRow(int row, std::u32string cells) {
    while (!cells.empty() && cells.back() == 0)
        cells.pop_back();
    const auto found = Cells.find(row);
    std::u32string before = found == Cells.end() ? std::u32string() : found->second;
    if (before == cells)
        return;
    PutRow(row, cells);
    Open.Changes.push_back({-1, row, std::move(before), std::move(cells)});
}

void EditorSession::Write(int col, int row, const QString& text) {
    if (col < 0 || row < 0 || col >= MaxCanvasSize || row >= MaxCanvasSize)
        return;
    WriteValue(col, row, ValueOf(text));
}

void EditorSession::WriteValue(int col, int row, char32_t value) {
    if (col < 0 || row < 0 || col >= MaxCanvasSize || row >= MaxCanvasSize)
        return;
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

std::u32string EditorSession::Before(int col, int row, std::size_t count) const {
    const std::u32string* stored = RowCells(row);
    const auto start = static_cast<std::size_t>(col);
    if (stored == nullptr || start >= stored->size())
        return std::u32string();
    const std::size_t end = std::min(stored->size(), start + count);
    const auto first = stored->begin() + static_cast<std::ptrdiff_t>(start);
    const auto last = stored->begin() + static_cast<std::ptrdiff_t>(end);
    if (std::all_of(first, last, [](char32_t c) { return c == 0; }))
        return std::u32string();
    std::u32string before(count, 0);
    std::copy(first, last, before.begin());
    return before;
}

void EditorSession::WriteSpan(int col, int row, std::u32string_view values) {
    if (row < 0 || row >= MaxCanvasSize || col >= MaxCanvasSize)
        return;
    if (col < 0) {
        if (static_cast<std::size_t>(-static_cast<long long>(col)) >= values.size())
            return;
        values.remove_prefix(static_cast<std::size_t>(-static_cast<long long>(col)));
        col = 0;
    }
    values = values.substr(0, static_cast<std::size_t>(MaxCanvasSize - col));
    if (values.empty())
        return;
    std::u32string before = Before(col, row, values.size());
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
    const auto length = static_cast<std::size_t>(count);
    std::u32string before = Before(col, row, length);
    const bool same = before.empty() ? value == 0
                                     : std::all_of(before.begin(), before.end(),
                                                   [value](char32_t c) { return c == value; });
    if (same)
        return;
    BeginStep();
    PutRun(col, row, length, value);
    Open.Changes.push_back({col, row, std::move(before), std::u32string(1, value),
                            static_cast<std::uint32_t>(length)});
    EndStep();
}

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
    if (Depth == 0 || --Depth > 0)
        return;
    if (Open.Changes.empty() && !Open.FileChanged)
        return;
    for (const Step& step : Redone)
        StoredCost -= Cost(step);
    Redone.clear();
    Open.Serial = NextSerial++;
    if (MarkWhenDone)
        SavedSerial = Open.Serial;
    MarkWhenDone = false;
    StoredCost += Cost(Open);
    Undone.push_back(std::move(Open));
    Open = Step();
    // The oldest steps go first when there are too many or they hold too much;
    // the newest is always kept.
    std::size_t drop = 0;
    while (Undone.size() - drop > 1 && (Undone.size() - drop > MaxSteps || StoredCost > MaxCost)) {
        StoredCost -= Cost(Undone[drop]);
        ++drop;
    }
    if (drop > 0)
        Undone.erase(Undone.begin(), Undone.begin() + static_cast<std::ptrdiff_t>(drop));
}

void EditorSession::RevertOpen() {
    Apply(Open, false);
    MarkWhenDone = false;
    Open = Step();
}

void EditorSession::Clear() {
    BeginStep();
    std::vector<int> rows;
    for (const auto& [row, cells] : Cells)
        if (row < CanvasHeight)
            rows.push_back(row);
    for (const int row : rows) {
        std::u32string cells = Cells[row];
        const std::size_t end = std::min(cells.size(), static_cast<std::size_t>(CanvasWidth));
        std::fill(cells.begin(), cells.begin() + static_cast<std::ptrdiff_t>(end), U'\0');
        ReplaceRow(row, std::move(cells));
    }
    EndStep();
}

void EditorSession::Load(const QStringList& lines, const QString& fileName, TextFormat format) {
    BeginStep();
    Clear();
    if (!Open.FileChanged) {
        Open.FileChanged = true;
        Open.NameBefore = LoadedName;
        Open.FormatBefore = LoadedFormat;
    }
    Open.NameAfter = LoadedName = fileName;
    Open.FormatAfter = LoadedFormat = format;
    const qsizetype rows = std::min<qsizetype>(lines.size(), MaxCanvasSize);
    for (qsizetype i = 0; i < rows; ++i) {
        const QString& line = lines[i];
        if (line.isEmpty())
            continue;
        const int row = static_cast<int>(i);
        std::u32string values = ValuesOf(line);
        if (values.size() > static_cast<std::size_t>(MaxCanvasSize))
            values.resize(static_cast<std::size_t>(MaxCanvasSize));
        const std::u32string* stored = RowCells(row);
        std::u32string cells = stored != nullptr ? *stored : std::u32string();
        if (cells.size() < values.size())
            cells.resize(values.size(), 0);
        std::copy(values.begin(), values.end(), cells.begin());
        ReplaceRow(row, std::move(cells));
    }
    MarkWhenDone = true;
    EndStep();
}

void EditorSession::Place(const QStringList& lines, CellPos at) {
    BeginStep();
    const qsizetype rows = std::min<qsizetype>(lines.size(), MaxCanvasSize);
    for (qsizetype i = 0; i < rows; ++i)
        WriteSpan(at.Col, at.Row + static_cast<int>(i), ValuesOf(lines[i]));
    EndStep();
}

void EditorSession::ApplyChange(const Change& change, bool forward) {
    if (change.Col < 0)
        PutRow(change.Row, forward ? change.After : change.Before);
    else if (forward && change.Run > 0)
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
    return TopSerial() != SavedSerial || !Open.Changes.empty();
}

void EditorSession::MarkSaved() {
    SavedSerial = TopSerial();
}

QStringList EditorSession::BlockRows(const CellRect& rect) const {
    QStringList rows;
    if (rect.IsEmpty())
        return rows;
    rows.reserve(rect.Height());
    for (int row = rect.Top; row <= rect.Bottom; ++row) {
        QString line;
        line.reserve(rect.Width());
        const std::u32string* cells = RowCells(row);
        for (int col = rect.Left; col <= rect.Right; ++col) {
            const char32_t value =
                cells != nullptr && col >= 0 && static_cast<std::size_t>(col) < cells->size()
                    ? (*cells)[static_cast<std::size_t>(col)]
                    : 0;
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
        while (end > 0 && row[end - 1] == QLatin1Char(' '))
            --end;
        row.truncate(end);
    }
    while (!rows.isEmpty() && rows.last().isEmpty())
        rows.removeLast();
    return rows;
}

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

QString EditorSession::CopyText() const {
    QString text;
    text.reserve(static_cast<qsizetype>(CanvasHeight) * (CanvasWidth + 1));
    for (const QString& row : Rows()) {
        text += row;
        text += QLatin1Char('\n');
    }
    return text;
}

qsizetype EditorSession::StoredCells() const {
    qsizetype count = 0;
    for (const auto& [row, cells] : Cells)
        count += std::count_if(cells.begin(), cells.end(), [](char32_t c) { return c != 0; });
    return count;
}

} // namespace tg
