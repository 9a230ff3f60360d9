#pragma once
// A document layout for a box of long unwrapped rows, such as the banner
// box: every block is one row of the same height, so a row's place follows
// from its number, and a block is laid out only when it is hit, asked for
// its rectangle, or painted with the cursor or a selection in it. Other rows
// of characters of one advance are painted a visible piece at a time. A
// keystroke that puts 90 new rows of a thousand characters into the box
// then costs the rows on screen, not all of them.
//
// Row metrics come from the characters the document holds: its width from
// the sum of each row's advances (or the row's own width once laid out), its
// row height from the tallest ascent, descent and leading of its characters in the
// document's font or the fonts that stand in for it. Rows are evenly spaced
// even where one row lacks the tallest character.

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QHash>
#include <array>

class QTextBlock;

class RowsDocumentLayout : public QAbstractTextDocumentLayout {
    Q_OBJECT
public:
    explicit RowsDocumentLayout(QTextDocument* document);

    void draw(QPainter* painter, const PaintContext& context) override;
    int hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const override;
    int pageCount() const override { return 1; }
    QSizeF documentSize() const override;
    QRectF frameBoundingRect(QTextFrame* frame) const override;
    QRectF blockBoundingRect(const QTextBlock& block) const override;

    // The height of every row, in pixels.
    qreal RowHeight() const;

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    struct Glyph {
        qreal Advance = -1; // negative: not measured yet
        qreal Ascent = 0;
        qreal Descent = 0;
        qreal Leading = 0;
    };
    const Glyph& Measured(char32_t code) const;
    // Takes the widest row and the tallest character again, if a change
    // has made them unknown.
    void Measure() const;
    // Lays out the block as one unwrapped line at its row, if it is not.
    void LayoutRow(const QTextBlock& block) const;
    // How many of the row's first columns (up to columns) are characters of
    // one advance, the space's, in the document's own format.
    int PlainColumns(const QTextBlock& block, int columns) const;
    qreal Margin() const;

    mutable QFont Font;
    mutable std::array<Glyph, 256> Latin1{};
    mutable QHash<char32_t, Glyph> Others;
    mutable bool Measured_ = false;
    mutable qreal Widest = 0;
    mutable qreal Ascent = 0;
    mutable qreal Descent = 0;
    mutable qreal Leading = 0;
    QSizeF LastSize;
};
