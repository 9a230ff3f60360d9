/*
 * Lays out a text document as rows of one fixed height, one row per block. The height comes from
 * the largest ascent, descent and leading of the characters present. Measured measures each
 * character once and caches it in Latin1 or Others, and Measure recomputes the maxima and the
 * widest row after each change. A row's place is its block number times the height, so a block is
 * laid out only when it is drawn, bounded or hit-tested. draw skips the layout for plain rows and
 * draws only their visible columns. documentChanged clears the layouts of the edited blocks and
 * reports a new size.
 */
#include "app/RowsDocumentLayout.h"

#include <QPainter>
#include <QSet>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <limits>

RowsDocumentLayout::RowsDocumentLayout(QTextDocument* document)
    : QAbstractTextDocumentLayout(document), Font(document->defaultFont()) {}

qreal RowsDocumentLayout::Margin() const {
    return document()->documentMargin();
}

// A negative Advance marks a glyph not yet measured, so each character is laid out once until the
// font changes.
const RowsDocumentLayout::Glyph& RowsDocumentLayout::Measured(char32_t code) const {
    // Codes below Latin1's size index the array directly; any other code takes its entry from
    // Others.
    Glyph* glyph = code < Latin1.size() ? &Latin1[code] : &Others[code];
    if (glyph->Advance < 0) {
        // Laid out as a row is, so that a character the font lacks is
        // measured in the font that stands in for it.
        QTextLayout layout(QString::fromUcs4(&code, 1), Font);
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        if (line.isValid())
            line.setLineWidth(qreal(std::numeric_limits<int>::max() / 256));
        layout.endLayout();
        // An invalid line stores zeros, which also marks the glyph as measured.
        glyph->Advance = line.isValid() ? line.naturalTextWidth() : 0;
        glyph->Ascent = line.isValid() ? line.ascent() : 0;
        glyph->Descent = line.isValid() ? line.descent() : 0;
        glyph->Leading = line.isValid() ? line.leading() : 0;
    }
    return *glyph;
}

void RowsDocumentLayout::Measure() const {
    // A new default font invalidates every measure, so both caches are emptied before anything is
    // measured again.
    if (Font != document()->defaultFont()) {
        Font = document()->defaultFont();
        Latin1.fill(Glyph());
        Others.clear();
        Measured_ = false;
    }
    if (Measured_)
        return;
    // The space sets the least height, and that of an empty box.
    const Glyph& space = Measured(U' ');
    // Heights start from the space's, so an empty document still gets a row height; Widest is
    // rebuilt from zero.
    Widest = 0;
    Ascent = space.Ascent;
    Descent = space.Descent;
    Leading = space.Leading;
    // Each code below 256 is measured once per pass. A row "aaab" measures 'a' and 'b' once and
    // adds four advances.
    std::array<bool, 256> seen{};
    // The other characters the box holds now (the measures kept may be of
    // characters it held before); rows are long runs of a few characters.
    QSet<char32_t> others;
    // Keeping the last code's glyph lets a run of 1000 copies of one character above that range
    // cost one lookup, not 1000.
    char32_t last = 0;
    const Glyph* lastGlyph = nullptr;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        qreal width = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            char32_t code = text[i].unicode();
            // A surrogate pair counts as one code point; a lone surrogate is measured as its own
            // unit.
            if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                code = QChar::surrogateToUcs4(text[i], text[i + 1]);
                ++i;
            }
            if (code < seen.size()) {
                if (!seen[code]) {
                    seen[code] = true;
                    Measured(code);
                }
                width += Latin1[code].Advance;
            } else {
                if (lastGlyph == nullptr || code != last) {
                    lastGlyph = &Measured(code);
                    last = code;
                    others.insert(code);
                }
                width += lastGlyph->Advance;
            }
        }
        // A row already laid out gives its real width, which can differ from the summed advances
        // through shaping between characters.
        const QTextLayout* layout = block.layout();
        if (layout != nullptr && layout->lineCount() > 0)
            width = layout->lineAt(0).naturalTextWidth();
        Widest = std::max(Widest, width);
    }
    // The heights are maxima over the characters present now, so one tall glyph in any row makes
    // every row taller.
    for (char32_t code = 0; code < seen.size(); ++code)
        if (seen[code]) {
            Ascent = std::max(Ascent, Latin1[code].Ascent);
            Descent = std::max(Descent, Latin1[code].Descent);
            Leading = std::max(Leading, Latin1[code].Leading);
        }
    for (const char32_t code : std::as_const(others)) {
        const Glyph& glyph = Measured(code);
        Ascent = std::max(Ascent, glyph.Ascent);
        Descent = std::max(Descent, glyph.Descent);
        Leading = std::max(Leading, glyph.Leading);
    }
    Measured_ = true;
}

qreal RowsDocumentLayout::RowHeight() const {
    Measure();
    // Whole pixels, as Qt's own layout spaces its lines.
    return std::max<qreal>(1, std::ceil(Ascent + Descent + Leading));
}

void RowsDocumentLayout::LayoutRow(const QTextBlock& block) const {
    QTextLayout* layout = block.layout();
    const qreal height = RowHeight();
    // Only a block without lines is laid out. documentChanged clears an edited block, so a
    // laid-out block is reused until it changes.
    if (layout->lineCount() == 0) {
        QTextOption option = document()->defaultTextOption();
        option.setWrapMode(QTextOption::NoWrap);
        layout->setTextOption(option);
        layout->beginLayout();
        // A row holds one line, its baseline where every row has it; a line
        // separator typed into it starts another, drawn over the next row.
        qreal top = 0;
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLineWidth(qreal(std::numeric_limits<int>::max() / 256));
            line.setLeadingIncluded(true);
            // The baseline goes Ascent below the row's top whatever the line's own font. With
            // Ascent 12 and a line ascent of 10, the line sits at y 2.
            line.setPosition(QPointF(0, top + Ascent - line.ascent()));
            top += height;
        }
        layout->endLayout();
        // Widest can grow as rows are laid out, even after Measure has run.
        Widest = std::max(Widest, layout->lineAt(0).naturalTextWidth());
    }
    // Rows move when rows are added or taken above them.
    layout->setPosition(QPointF(Margin(), Margin() + block.blockNumber() * height));
}

// Counts the leading characters, up to columns, that can be drawn as plain text at the space's
// advance. Any formatted range gives 0. Otherwise the count stops at the first control character,
// code at or above Latin1's size, or character of another advance.
int RowsDocumentLayout::PlainColumns(const QTextBlock& block, int columns) const {
    const QList<QTextLayout::FormatRange> formats = block.textFormats();
    for (const QTextLayout::FormatRange& range : formats)
        if (!range.format.properties().isEmpty())
            return 0;
    const qreal advance = Measured(U' ').Advance;
    const QString text = block.text();
    const int end = int(std::min<qsizetype>(text.size(), columns));
    for (int i = 0; i < end; ++i) {
        const char16_t code = text[i].unicode();
        if (code < 0x20 || code >= Latin1.size() || Measured(code).Advance != advance)
            return i;
    }
    return end;
}

void RowsDocumentLayout::documentChanged(int from, int charsRemoved, int charsAdded) {
    Q_UNUSED(charsRemoved);
    // This is the last block the change reaches. Taking one off the characters added keeps an
    // insertion that ends at a block's end in that block, and a removal (charsAdded 0) reaches
    // only the block at from.
    const QTextBlock last = document()->findBlock(from + std::max(0, charsAdded - 1));
    // The layouts from the first changed block through last are cleared, so LayoutRow lays them
    // out again.
    for (QTextBlock block = document()->findBlock(from); block.isValid(); block = block.next()) {
        block.clearLayout();
        if (block == last)
            break;
    }
    // Any edit can change the characters present, so the maxima and Widest are recomputed on the
    // next RowHeight, while the cached glyphs stay.
    Measured_ = false;
    const QSizeF size = documentSize();
    // documentSizeChanged is emitted only when the size differs from the last one reported.
    if (size != LastSize) {
        LastSize = size;
        emit documentSizeChanged(size);
    }
    emit update();
}

QSizeF RowsDocumentLayout::documentSize() const {
    const qreal height = RowHeight();
    // For example, 1000 blocks 15 high with a margin of 4 give a height of 15008.
    return QSizeF(Widest + 2 * Margin(), document()->blockCount() * height + 2 * Margin());
}

QRectF RowsDocumentLayout::frameBoundingRect(QTextFrame*) const {
    return QRectF(QPointF(0, 0), documentSize());
}

QRectF RowsDocumentLayout::blockBoundingRect(const QTextBlock& block) const {
    if (!block.isValid())
        return QRectF();
    LayoutRow(block);
    const QTextLayout* layout = block.layout();
    // The width is the row's first line only; lines after a separator are drawn over the next
    // rows.
    return QRectF(layout->position(), QSizeF(layout->lineAt(0).naturalTextWidth(), RowHeight()));
}

int RowsDocumentLayout::hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const {
    const int rows = document()->blockCount();
    // A y of 40 with a margin of 4 and height 15 gives row floor(36 / 15) = 2.
    int row = int(std::floor((point.y() - Margin()) / RowHeight()));
    if (row < 0 || row >= rows) {
        if (accuracy == Qt::ExactHit)
            return -1;
        // A fuzzy hit above or below the rows goes to the nearest row.
        row = std::clamp(row, 0, rows - 1);
    }
    const QTextBlock block = document()->findBlockByNumber(row);
    LayoutRow(block);
    const QTextLayout* layout = block.layout();
    const qreal x = point.x() - layout->position().x();
    const QTextLine line = layout->lineAt(0);
    // An exact hit left of the row or past its text counts as no hit.
    if (accuracy == Qt::ExactHit && (x < 0 || x > line.naturalTextWidth()))
        return -1;
    // xToCursor gives the offset within the block, and the block's start makes it a document
    // position.
    return block.position() + line.xToCursor(x);
}

void RowsDocumentLayout::draw(QPainter* painter, const PaintContext& context) {
    const qreal height = RowHeight();
    const QRectF clip = context.clip.isValid() ? context.clip : frameBoundingRect(nullptr);
    const int rows = document()->blockCount();
    // Only the rows the clip touches are drawn. A clip from 100 to 200 with a margin of 4 and
    // height 15 gives rows floor(96 / 15) = 6 through ceil(196 / 15) = 14.
    const int first = std::max(0, int(std::floor((clip.top() - Margin()) / height)));
    const int last = std::min(rows - 1, int(std::ceil((clip.bottom() - Margin()) / height)));
    if (first > last)
        return;
    painter->setPen(context.palette.color(QPalette::Text));
    painter->setFont(Font);
    const QVariant cursorWidth = property("cursorWidth");
    const qreal advance = Measured(U' ').Advance;
    // The clip's columns are counted plus one, for a character cut at the right edge. A space of
    // no width gives 0, which rules out the plain path.
    const int columns = advance > 0 ? int(std::ceil((clip.right() - Margin()) / advance)) + 1 : 0;
    QTextBlock block = document()->findBlockByNumber(first);
    for (int row = first; row <= last && block.isValid(); ++row, block = block.next()) {
        const int start = block.position();
        const int length = block.length();
        // The cursor belongs to a row from its start up to and including the position of the
        // block's separator.
        const bool cursorIn =
            context.cursorPosition >= start && context.cursorPosition < start + length;
        const bool selected =
            std::any_of(context.selections.cbegin(), context.selections.cend(),
                        [&](const Selection& selection) {
                            return selection.cursor.selectionStart() < start + length &&
                                   selection.cursor.selectionEnd() > start;
                        });
        // A row of the font's own characters of one advance, untouched by
        // the cursor and the selections: only its visible columns are drawn.
        if (!cursorIn && !selected && block.layout()->lineCount() == 0 && advance > 0) {
            const int plain = PlainColumns(block, columns);
            // length - 1 is the text without the block separator. A short row must be plain
            // throughout; a long one only through the visible columns.
            if (plain == std::min(length - 1, columns)) {
                // Drawing starts one column left of the clip, so a character overlapping the left
                // edge is drawn whole.
                const int from =
                    std::max(0, int(std::floor((clip.left() - Margin()) / advance)) - 1);
                if (from < plain)
                    painter->drawText(
                        QPointF(Margin() + from * advance, Margin() + row * height + Ascent),
                        block.text().mid(from, plain - from));
                // A plain row keeps no layout, so its lineCount stays 0 and the next draw can take
                // this path again.
                continue;
            }
        }
        LayoutRow(block);
        QTextLayout* layout = block.layout();
        QList<QTextLayout::FormatRange> selections;
        for (const Selection& selection : context.selections) {
            const int from = selection.cursor.selectionStart() - start;
            const int to = selection.cursor.selectionEnd() - start;
            // Offsets are relative to the block's start; a selection that misses the row or is
            // empty is dropped.
            if (from < length && to > 0 && to > from) {
                QTextLayout::FormatRange range;
                range.start = from;
                range.length = to - from;
                range.format = selection.format;
                selections.append(range);
            }
        }
        // The offset is zero because LayoutRow has already placed the layout at its row.
        layout->draw(painter, QPointF(0, 0), selections, clip);
        if (cursorIn)
            layout->drawCursor(painter, QPointF(0, 0), context.cursorPosition - start,
                               cursorWidth.isValid() ? cursorWidth.toInt() : 1);
    }
}
