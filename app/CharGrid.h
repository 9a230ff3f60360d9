#pragma once
// A painted grid of character cells over an EditorSession: the canvas's
// columns and rows at a fixed cell size, grid lines, one current cell, no
// editing by typing. It paints only the visible cells, so a canvas of any
// size costs what the viewport shows.
//
// The grid only maps the mouse and the keys to cells: a left press, the
// cells the pointer reaches with the button held (auto-scroll steps one cell
// at a time beyond the edge) and the release are announced with the cell; the
// tool behind them decides what to draw. The navigation keys announce the
// cell they move to by SelectCell before it becomes current. Other keys go to
// KeyHook first. Moves the grid makes itself (the canvas shrinking under the
// current cell) announce nothing.

#include "editor/EditorSession.h"

#include <QAbstractScrollArea>
#include <QFont>
#include <QPoint>
#include <QTimer>
#include <functional>

class CharGrid : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit CharGrid(tg::EditorSession& session, QWidget* parent = nullptr);

    int columnCount() const { return Session.Width(); }
    int rowCount() const { return Session.Height(); }
    // Counts below 1 show one column or row, counts above the cap the cap.
    void setColumnCount(int count);
    void setRowCount(int count);
    int columnWidth() const { return CellW; }
    int rowHeight() const { return CellH; }
    // Cell sizes below 1 pixel show as 1 pixel.
    void setDefaultColumnWidth(int width);
    void setDefaultRowHeight(int height);
    // The font of the cells' text (the rendering font at its pixel size).
    void SetCellFont(const QFont& font);
    QFont CellFont() const { return TextFont; }

    int currentColumn() const { return Current.Col; }
    int currentRow() const { return Current.Row; }
    // Moves the current cell without announcing it.
    void setCurrentCell(int col, int row);
    // Moves it and scrolls it into view.
    void ShowCell(tg::CellPos cell);
    // The selection and the floating block, outlined.
    void SetSelection(const tg::CellRect& selection, const tg::CellRect& floating);
    // Sees every key before the grid; true when it used the key.
    std::function<bool(QKeyEvent*)> KeyHook;

    // The cell at a point of the viewport, or (-1, -1) when it lies on none.
    tg::CellPos CellAt(QPoint point) const;
    // The rectangle of a cell in viewport coordinates.
    QRect CellRect(int col, int row) const;
    // Repaints after the cells changed.
    void Refresh();

signals:
    // A navigation key is about to make a cell the current cell.
    void SelectCell(int col, int row);
    // The pointer moved over the viewport (also while a button is held).
    void MouseMoved(QPoint point);
    // The left button went down on a cell, reached another cell while held,
    // and went up (on the last cell reached).
    void CellPressed(tg::CellPos cell, Qt::KeyboardModifiers modifiers);
    void CellDragged(tg::CellPos cell, Qt::KeyboardModifiers modifiers);
    void CellReleased(tg::CellPos cell, Qt::KeyboardModifiers modifiers);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // Announces the cell and makes it current, scrolled into view.
    void Select(tg::CellPos cell);
    // The pointer reached a cell with the button held.
    void DragTo(tg::CellPos cell);
    void EndStroke(Qt::KeyboardModifiers modifiers);
    void AutoScrollStep();
    void EnsureVisible(tg::CellPos cell);
    void UpdateScrollBars();
    void KeepCurrentInside();
    int VisibleRows() const;

    tg::EditorSession& Session;
    int CellW = 10;
    int CellH = 16;
    QFont TextFont;
    tg::CellPos Current;
    bool Stroking = false;
    tg::CellPos LastVisited;
    Qt::KeyboardModifiers StrokeKeys;
    tg::CellRect Selection;
    tg::CellRect Floating;
    QPoint LastPointer;
    QTimer AutoScroll;
};
