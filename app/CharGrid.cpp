/*
 * A QAbstractScrollArea that paints the session's cells at a fixed pixel size, scrolled by its own
 * bars in pixels, and turns mouse presses and keys into cell signals. The bar values are pixel
 * offsets: CellAt and CellRect convert between viewport points and cells with them, and
 * UpdateScrollBars must run whenever the cell count, the cell size or the viewport changes.
 * Current is the highlighted cell. Stroking, LastVisited, StrokeKeys and LastPointer follow one
 * left-button stroke from the press, through dragging and timer auto-scroll, to the release.
 * Painting reads only the visible span of each row from the session.
 */
#include "app/CharGrid.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

CharGrid::CharGrid(tg::EditorSession& session, QWidget* parent)
    : QAbstractScrollArea(parent), Session(session) {
    setFocusPolicy(Qt::StrongFocus);
    // Tracking lets MouseMoved fire without a button held; the opaque attribute holds because
    // paintEvent fills its whole area itself.
    viewport()->setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    // While a stroke's pointer is outside the viewport, the grid steps one cell every 40 ms.
    AutoScroll.setInterval(40);
    connect(&AutoScroll, &QTimer::timeout, this, &CharGrid::AutoScrollStep);
    UpdateScrollBars();
}

void CharGrid::setColumnCount(int count) {
    // The grid reads the counts back from the session, so the current cell and the ranges follow
    // whatever size the session keeps.
    Session.SetSize(count, Session.Height());
    KeepCurrentInside();
    UpdateScrollBars();
    Refresh();
}

void CharGrid::setRowCount(int count) {
    Session.SetSize(Session.Width(), count);
    KeepCurrentInside();
    UpdateScrollBars();
    Refresh();
}

void CharGrid::setDefaultColumnWidth(int width) {
    // Only the shown size is stored, and the scroll ranges, hit tests and painting all divide by
    // it.
    CellW = tg::ShownCellSize(width);
    UpdateScrollBars();
    Refresh();
}

void CharGrid::setDefaultRowHeight(int height) {
    CellH = tg::ShownCellSize(height);
    UpdateScrollBars();
    Refresh();
}

void CharGrid::SetCellFont(const QFont& font) {
    TextFont = font;
    Refresh();
}

void CharGrid::setCurrentCell(int col, int row) {
    // Clamped into the grid; it neither scrolls nor emits.
    Current = {std::clamp(col, 0, columnCount() - 1), std::clamp(row, 0, rowCount() - 1)};
    Refresh();
}

void CharGrid::ShowCell(tg::CellPos cell) {
    const tg::CellPos before = Current;
    Current = {std::clamp(cell.Col, 0, columnCount() - 1), std::clamp(cell.Row, 0, rowCount() - 1)};
    // During a stroke LastVisited stays the last cell the pointer reached, so the next DragTo test
    // and CellReleased still report the stroke's own cells.
    if (!Stroking)
        LastVisited = Current;
    // The grid scrolls only when the cell changed, so a repeated call does not pull back a view
    // the user scrolled away.
    if (!(before == Current))
        EnsureVisible(Current);
    Refresh();
}

void CharGrid::SetSelection(const tg::CellRect& selection, const tg::CellRect& floating) {
    if (Selection == selection && Floating == floating)
        return;
    Selection = selection;
    Floating = floating;
    Refresh();
}

void CharGrid::KeepCurrentInside() {
    // Only the upper bound is checked: a smaller canvas can leave the cell past its new last
    // column or row. No signal is sent.
    Current.Col = std::min(Current.Col, columnCount() - 1);
    Current.Row = std::min(Current.Row, rowCount() - 1);
    LastVisited = Current;
}

tg::CellPos CharGrid::CellAt(QPoint point) const {
    // Added in long long so a large scroll value plus the point cannot overflow int. For example,
    // CellW 10, scroll 35 and x 7 give 42 / 10, column 4.
    const long long x = static_cast<long long>(point.x()) + horizontalScrollBar()->value();
    const long long y = static_cast<long long>(point.y()) + verticalScrollBar()->value();
    if (point.x() < 0 || point.y() < 0 || point.x() >= viewport()->width() ||
        point.y() >= viewport()->height())
        return {-1, -1};
    const long long col = x / CellW;
    const long long row = y / CellH;
    if (col >= columnCount() || row >= rowCount())
        return {-1, -1};
    return {static_cast<int>(col), static_cast<int>(row)};
}

QRect CharGrid::CellRect(int col, int row) const {
    // Cells scrolled out of view get negative or out-of-viewport coordinates.
    return QRect(col * CellW - horizontalScrollBar()->value(),
                 row * CellH - verticalScrollBar()->value(), CellW, CellH);
}

void CharGrid::Refresh() {
    viewport()->update();
}

void CharGrid::UpdateScrollBars() {
    // For example, 100 columns of 10 pixels in a 400-pixel viewport give a range of 0 to 600, a
    // page of 400 and a step of one cell.
    const int width = columnCount() * CellW;
    const int height = rowCount() * CellH;
    const QSize view = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, width - view.width()));
    horizontalScrollBar()->setPageStep(std::max(1, view.width()));
    horizontalScrollBar()->setSingleStep(CellW);
    verticalScrollBar()->setRange(0, std::max(0, height - view.height()));
    verticalScrollBar()->setPageStep(std::max(1, view.height()));
    verticalScrollBar()->setSingleStep(CellH);
}

void CharGrid::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

void CharGrid::scrollContentsBy(int, int) {
    // The deltas are ignored: painting computes every position from the bar values, so a full
    // repaint is enough.
    Refresh();
}

void CharGrid::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const QRect area = event->rect();
    const QPalette& colors = palette();
    // The window colour covers any area beyond the last column or row; the base colour below
    // covers only real cells.
    painter.fillRect(area, colors.color(QPalette::Window));

    const int scrollX = horizontalScrollBar()->value();
    const int scrollY = verticalScrollBar()->value();
    // Only cells touching the dirty rectangle are painted. For example, a rectangle from x 0 to
    // 399 with scrollX 35 and CellW 10 gives columns 3 to 43.
    const int firstCol = std::max(0, (area.left() + scrollX) / CellW);
    const int lastCol = std::min(columnCount() - 1, (area.right() + scrollX) / CellW);
    const int firstRow = std::max(0, (area.top() + scrollY) / CellH);
    const int lastRow = std::min(rowCount() - 1, (area.bottom() + scrollY) / CellH);
    if (firstCol > lastCol || firstRow > lastRow)
        return;
    const QRect cells(firstCol * CellW - scrollX, firstRow * CellH - scrollY,
                      (lastCol - firstCol + 1) * CellW, (lastRow - firstRow + 1) * CellH);
    painter.fillRect(cells, colors.color(QPalette::Base));

    const bool current = Current.Col >= firstCol && Current.Col <= lastCol &&
                         Current.Row >= firstRow && Current.Row <= lastRow;
    if (current)
        painter.fillRect(CellRect(Current.Col, Current.Row), colors.color(QPalette::Highlight));

    // Grid lines on the right and bottom edge of every cell; cells of one or
    // two pixels would be all line, so they get none.
    const bool lines = CellW > 2 && CellH > 2;
    if (lines) {
        painter.setPen(colors.color(QPalette::Mid));
        for (int col = firstCol; col <= lastCol; ++col) {
            // Each line lies on its cell's last pixel column, inside the cell and not in the next
            // one.
            const int x = (col + 1) * CellW - 1 - scrollX;
            painter.drawLine(x, cells.top(), x, cells.bottom());
        }
        for (int row = firstRow; row <= lastRow; ++row) {
            const int y = (row + 1) * CellH - 1 - scrollY;
            painter.drawLine(cells.left(), y, cells.right(), y);
        }
    }

    // The text 2 pixels right of and below the cell's corner, clipped to the
    // cell inside its lines.
    painter.setFont(TextFont);
    const QFontMetrics metrics(TextFont);
    const QColor text = colors.color(QPalette::Text);
    const QColor highlighted = colors.color(QPalette::HighlightedText);
    // The text's clip stops short of the grid lines when they are drawn.
    const int inset = lines ? 1 : 0;
    for (int row = firstRow; row <= lastRow; ++row) {
        // A row the session gives no cells for shows only the base fill.
        if (Session.RowCells(row) == nullptr)
            continue;
        // One span per row, indexed below by col − firstCol.
        const std::u32string stored = Session.RowSpan(firstCol, row, lastCol - firstCol + 1);
        for (int col = firstCol; col <= lastCol; ++col) {
            const char32_t c = stored[static_cast<std::size_t>(col - firstCol)];
            // Zero and space draw nothing, so empty cells cost no text calls.
            if (c == 0 || c == U' ')
                continue;
            const QRect cell = CellRect(col, row).adjusted(0, 0, -inset, -inset);
            const bool isCurrent = current && col == Current.Col && row == Current.Row;
            painter.setPen(isCurrent ? highlighted : text);
            // At one or two pixels, each non-blank character is a solid block in the text colour.
            if (CellW <= 2 || CellH <= 2) {
                painter.fillRect(cell, isCurrent ? highlighted : text);
                continue;
            }
            // A BMP value below tg::ClusterBase is the character itself; other values are turned
            // into text by the session.
            const QString glyph = c < 0x10000 && c < tg::ClusterBase ? QString(QChar(char16_t(c)))
                                                                     : Session.TextOf(c);
            // U+2500 to U+259F are Unicode box drawing and block elements. The positive advance
            // keeps the scale below from dividing by zero.
            if (c >= 0x2500 && c <= 0x259F && metrics.horizontalAdvance(glyph) > 0) {
                // Box drawing and blocks fill the whole cell, over its lines,
                // so the lines and blocks of neighbouring cells meet.
                const QRect whole = CellRect(col, row);
                painter.setClipRect(whole);
                painter.save();
                painter.translate(whole.topLeft());
                // The glyph's advance and line height are stretched to the cell. For example, a
                // 10×16 cell, advance 8 and height 20 give scales of 1.25 and 0.8.
                painter.scale(double(whole.width()) / metrics.horizontalAdvance(glyph),
                              double(whole.height()) / metrics.height());
                painter.drawText(QPoint(0, metrics.ascent()), glyph);
                painter.restore();
                continue;
            }
            painter.setClipRect(cell);
            // A wide character (East Asian, most emoji) keeps its one cell:
            // it is drawn narrowed to the cell's width.
            const int room = cell.width() - 2;
            // Only characters from U+1100 up are measured; narrower scripts are drawn unscaled.
            const int advance = c >= 0x1100 ? metrics.horizontalAdvance(glyph) : 0;
            // For example, room 8 and advance 16 squeeze the glyph to half its width.
            if (advance > room && room > 0) {
                painter.save();
                painter.translate(cell.left() + 2, cell.top() + 2);
                painter.scale(double(room) / advance, 1.0);
                painter.drawText(QRect(0, 0, advance, cell.height() - 2),
                                 Qt::AlignLeft | Qt::AlignTop, glyph);
                painter.restore();
                painter.setClipRect(cell);
            } else {
                painter.drawText(cell.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, glyph);
            }
        }
        // Clipping is cleared after each row so the outlines below are not cut to the last cell
        // drawn.
        painter.setClipping(false);
    }

    // The selection in a dashed outline, a floating block in a solid one.
    const auto outline = [&](const tg::CellRect& rect, Qt::PenStyle style) {
        if (rect.IsEmpty())
            return;
        const QRect topLeft = CellRect(rect.Left, rect.Top);
        const QRect bottomRight = CellRect(rect.Right, rect.Bottom);
        QPen pen(colors.color(QPalette::Highlight), 2, style);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // The rectangle runs from the top-left cell's corner to the bottom-right cell's corner,
        // inset by 1 so the 2-pixel pen stays inside it.
        painter.drawRect(
            QRect(topLeft.topLeft(), bottomRight.bottomRight()).adjusted(1, 1, -1, -1));
    };
    // While a floating block exists, only its solid outline is shown.
    outline(Floating.IsEmpty() ? Selection : tg::CellRect(), Qt::DashLine);
    outline(Floating, Qt::SolidLine);
}

void CharGrid::Select(tg::CellPos cell) {
    // Emitted before Current changes, so receivers still read the old current cell.
    emit SelectCell(cell.Col, cell.Row);
    const tg::CellPos before = Current;
    Current = cell;
    LastVisited = cell;
    EnsureVisible(cell);
    // Only the old and new cells are repainted; any scroll from EnsureVisible repaints the rest
    // through scrollContentsBy.
    viewport()->update(CellRect(before.Col, before.Row));
    viewport()->update(CellRect(cell.Col, cell.Row));
}

void CharGrid::DragTo(tg::CellPos cell) {
    // Moves within one cell are dropped, so each cell is announced once per visit.
    if (cell == LastVisited)
        return;
    LastVisited = cell;
    Current = cell;
    EnsureVisible(cell);
    emit CellDragged(cell, StrokeKeys);
    Refresh();
}

void CharGrid::EnsureVisible(tg::CellPos cell) {
    const QRect rect = CellRect(cell.Col, cell.Row);
    const QSize view = viewport()->size();
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    // The grid scrolls by the least amount that shows the cell. For example, with a 400-pixel
    // viewport and a cell at 395 to 404, it scrolls by min(395, 5) = 5; a cell wider than the view
    // is aligned by its left edge.
    if (rect.left() < 0)
        h->setValue(h->value() + rect.left());
    else if (rect.right() >= view.width())
        h->setValue(h->value() + std::min(rect.left(), rect.right() - view.width() + 1));
    if (rect.top() < 0)
        v->setValue(v->value() + rect.top());
    else if (rect.bottom() >= view.height())
        v->setValue(v->value() + std::min(rect.top(), rect.bottom() - view.height() + 1));
}

void CharGrid::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const tg::CellPos cell = CellAt(event->position().toPoint());
    // A press outside every cell starts no stroke and emits nothing.
    if (cell.Col < 0)
        return;
    Stroking = true;
    LastPointer = event->position().toPoint();
    // The modifiers at the press go with CellPressed and are refreshed on each move.
    StrokeKeys = event->modifiers();
    LastVisited = cell;
    Current = cell;
    emit CellPressed(cell, StrokeKeys);
    Refresh();
}

void CharGrid::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    emit MouseMoved(point);
    if (!Stroking)
        return;
    // A release the grid never saw, such as one outside the window, ends the stroke here.
    if (!(event->buttons() & Qt::LeftButton)) {
        EndStroke(event->modifiers());
        return;
    }
    LastPointer = point;
    StrokeKeys = event->modifiers();
    if (viewport()->rect().contains(point)) {
        AutoScroll.stop();
        const tg::CellPos cell = CellAt(point);
        if (cell.Col >= 0)
            DragTo(cell);
    } else if (!AutoScroll.isActive()) {
        // Outside the viewport, the timer moves one cell at a time toward the pointer instead of
        // jumping.
        AutoScroll.start();
    }
}

void CharGrid::AutoScrollStep() {
    if (!Stroking) {
        AutoScroll.stop();
        return;
    }
    const QRect view = viewport()->rect();
    // For example, a pointer above and left of the viewport gives dx = dy = −1, a diagonal step.
    const int dx = LastPointer.x() < view.left() ? -1 : LastPointer.x() > view.right() ? 1 : 0;
    const int dy = LastPointer.y() < view.top() ? -1 : LastPointer.y() > view.bottom() ? 1 : 0;
    const tg::CellPos next{std::clamp(Current.Col + dx, 0, columnCount() - 1),
                           std::clamp(Current.Row + dy, 0, rowCount() - 1)};
    // At the grid's edge, the timer keeps running but announces nothing until the pointer returns
    // or the button is released.
    if (next == Current)
        return;
    DragTo(next);
}

void CharGrid::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        EndStroke(event->modifiers());
    else
        QAbstractScrollArea::mouseReleaseEvent(event);
}

void CharGrid::EndStroke(Qt::KeyboardModifiers modifiers) {
    // The timer stops even without a stroke. CellReleased reports the last cell reached, with the
    // modifiers at release.
    AutoScroll.stop();
    if (!Stroking)
        return;
    Stroking = false;
    emit CellReleased(LastVisited, modifiers);
}

void CharGrid::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    Refresh();
}

int CharGrid::VisibleRows() const {
    // Whole rows only, at least 1, so PageUp and PageDown always move.
    return std::max(1, viewport()->height() / CellH);
}

void CharGrid::keyPressEvent(QKeyEvent* event) {
    // The hook sees every key first; a key it uses never moves the cell.
    if (KeyHook && KeyHook(event)) {
        event->accept();
        return;
    }
    tg::CellPos next = Current;
    const bool control = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Left:
        --next.Col;
        break;
    case Qt::Key_Right:
        ++next.Col;
        break;
    case Qt::Key_Up:
        --next.Row;
        break;
    case Qt::Key_Down:
        ++next.Row;
        break;
    case Qt::Key_PageUp:
        next.Row -= VisibleRows();
        break;
    case Qt::Key_PageDown:
        next.Row += VisibleRows();
        break;
    case Qt::Key_Home:
        next.Col = 0;
        if (control)
            next.Row = 0;
        break;
    case Qt::Key_End:
        next.Col = columnCount() - 1;
        if (control)
            next.Row = rowCount() - 1;
        break;
    default:
        // Ignored keys go on to the parent widget.
        event->ignore();
        return;
    }
    // For example, PageDown at row 95 of 100 with 20 visible rows gives 115, clamped to 99; at an
    // edge the cell stays put and Select is not called.
    next.Col = std::clamp(next.Col, 0, columnCount() - 1);
    next.Row = std::clamp(next.Row, 0, rowCount() - 1);
    if (!(next == Current))
        Select(next);
}
