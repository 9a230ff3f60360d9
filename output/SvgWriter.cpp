/*
 * Writes the art as one SVG string in three layers: a full-size rectangle in the document's
 * background, one rectangle for each horizontal run of equal cell backgrounds, and one text
 * element per row with a tspan for each run of equal foreground colour. Geometry comes from GridOf
 * and CellPosition over the same glyph cache, so the rectangles and the text share edges. Colours
 * are read from RGB888 copies and compared as their HTML strings.
 */
#include "output/SvgWriter.h"

#include "convert/Glyphs.h"
#include "output/HtmlWriter.h"

#include <QFontMetrics>
#include <algorithm>

namespace tg {

namespace {

QString XmlEscape(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        switch (ch.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        default:
            // Control characters have no place in XML.
            out += ch.unicode() < 0x20 ? QChar(QLatin1Char(' ')) : ch;
        }
    }
    return out;
}

QString ColorAt(const QImage& image, int x, int y) {
    // Expects RGB888 data, three bytes a pixel, with one pixel per cell; both images are converted
    // before they are read here.
    const uchar* p = image.constScanLine(y) + 3 * x;
    return ColorToHtml(p[0], p[1], p[2]);
}

} // namespace

QByteArray BuildSvg(const ArtDocument& document) {
    const ArtText& art = *document.Art;
    const int fontSize = std::max(1, document.Font.pointSize());
    GlyphCache glyphs(document.Font);
    const CellGrid grid = GridOf(art, glyphs, fontSize);
    const QSize size = ArtBitmapSize(document);
    // CellColors holds one pixel per cell; converting it to RGB888 lets ColorAt index the bytes
    // directly.
    const QImage colours = document.CellColors().convertToFormat(QImage::Format_RGB888);
    const QFont& font = glyphs.Font();
    const QFontMetrics metrics(font);
    QString svg;
    svg += QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" "
                          "viewBox=\"0 0 %1 %2\">\n")
               .arg(size.width())
               .arg(size.height());
    if (!document.Title.isEmpty())
        svg += QStringLiteral("<title>%1</title>\n").arg(XmlEscape(document.Title));
    svg += QStringLiteral("<rect width=\"100%\" height=\"100%\" fill=\"%1\"/>\n")
               .arg(ColorToHtml(document.Back));
    // The cells' backgrounds, a run of one colour a rectangle.
    if (!art.Bg.isNull()) {
        const QImage backs = art.Bg.convertToFormat(QImage::Format_RGB888);
        svg += QStringLiteral("<g shape-rendering=\"crispEdges\">\n");
        for (int y = 0; y < art.Height; ++y) {
            // A cell runs from its own position to the next one's, so each height comes from
            // consecutive grid positions rather than a fixed size.
            const int top = CellPosition(grid.Y, y), bottom = CellPosition(grid.Y, y + 1);
            for (int x = 0; x < art.Width;) {
                const QString colour = ColorAt(backs, x, y);
                int end = x + 1;
                // The run grows while the colour string matches. A row of red, red and blue gives
                // two rectangles, the first two cells wide.
                while (end < art.Width && ColorAt(backs, end, y) == colour)
                    ++end;
                // right is the position of the first cell after the run, so the width covers every
                // cell in it.
                const int left = CellPosition(grid.X, x), right = CellPosition(grid.X, end);
                svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" "
                                      "fill=\"%5\"/>\n")
                           .arg(left)
                           .arg(top)
                           .arg(right - left)
                           .arg(bottom - top)
                           .arg(colour);
                x = end;
            }
        }
        svg += QStringLiteral("</g>\n");
    }
    svg += QStringLiteral("<g font-family=\"%1, monospace\" font-size=\"%2px\" "
                          "xml:space=\"preserve\">\n")
               .arg(XmlEscape(font.family()))
               .arg(font.pixelSize());
    for (int y = 0; y < art.Height; ++y) {
        // The text sits on the baseline, which is the cell's top plus the font's ascent.
        const int baseline = CellPosition(grid.Y, y) + metrics.ascent();
        svg += QStringLiteral("<text y=\"%1\">").arg(baseline);
        for (int x = 0; x < art.Width;) {
            const QString colour = ColorAt(colours, x, y);
            QString text, positions;
            // One tspan a run of the same colour; a character of several
            // UTF-16 units takes a tspan of its own, so that each position
            // falls on the start of a character.
            const auto flush = [&] {
                if (!text.isEmpty())
                    svg += QStringLiteral("<tspan x=\"%1\" fill=\"%2\">%3</tspan>")
                               .arg(positions.trimmed(), colour, XmlEscape(text));
                text.clear();
                positions.clear();
            };
            int end = x;
            // Each character gets its own x, so it lands on its cell whatever advances the
            // viewer's font has.
            for (; end < art.Width && ColorAt(colours, end, y) == colour; ++end) {
                const ArtCell& cell = art.Cells[size_t(y) * art.Width + end];
                int left = CellPosition(grid.X, end);
                // The first symbol of a cell comes from First and any later ones from Second. Each
                // later symbol is offset by the advances of the symbols before it within the cell.
                for (int k = 0; k < int(cell.Length); ++k) {
                    QString symbol;
                    art.AppendSymbol(symbol, k == 0 ? cell.First : char32_t(cell.Second));
                    if (symbol.size() > 1)
                        flush();
                    text += symbol;
                    positions += QString::number(left) + QLatin1Char(' ');
                    if (symbol.size() > 1)
                        flush();
                    left += metrics.horizontalAdvance(symbol);
                }
            }
            flush();
            x = end;
        }
        svg += QStringLiteral("</text>\n");
    }
    svg += QStringLiteral("</g>\n</svg>\n");
    return svg.toUtf8();
}

} // namespace tg
