#include "output/RtfWriter.h"

#include "common/TextCodec.h"

#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>
#include <cmath>

namespace tg {

namespace {

void AppendText(QByteArray& out, const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t ch = text[i].unicode();
        if (ch == '\\' || ch == '{' || ch == '}') {
            out += '\\';
            out += char(ch);
        } else if (ch == '\t') {
            out += "\\tab ";
        } else if (ch >= 0x20 && ch < 0x7F) {
            out += char(ch);
        } else if (ch < 0x20 || ch == 0x7F) {
            // Control characters other than tab go out as two hex digits: 0x0A becomes \'0a,
            // padded by rightJustified.
            out += "\\'";
            out += QByteArray::number(int(ch), 16).rightJustified(2, '0');
        } else {
            // \u takes a signed 16-bit value; characters beyond the first
            // plane go as their two surrogates.
            out += "\\u";
            out += QByteArray::number(int(qint16(ch)));
            unsigned char byte = 0;
            if (CodePageByte(ch, byte)) {
                out += "\\'";
                out += QByteArray::number(int(byte), 16).rightJustified(2, '0');
            } else {
                out += '?';
            }
        }
    }
}

} // namespace

QByteArray BuildRtf(const QStringList& rows, const QFont& font, QColor color) {
    double points = font.pointSizeF();
    // Pixel-sized fonts report no point size, so the pixels are converted at 96 dpi: 16 px gives
    // 12 pt.
    if (points <= 0)
        points = font.pixelSize() * 72.0 / 96.0;
    // \fs counts half points, so 10.5 pt gives 21. The floor of 1 keeps a zero or tiny size valid.
    const int halfPoints = std::max(1, int(std::lround(points * 2)));

    QByteArray out =
        "{\\rtf1\\ansi\\ansicpg" + QByteArray::number(CodePageNumber()) + "\\deff0\\uc1";
    out += "{\\fonttbl{\\f0\\fmodern\\fcharset0 ";
    AppendText(out, font.family());
    out += ";}}";
    out += "{\\colortbl;\\red" + QByteArray::number(color.red()) + "\\green" +
           QByteArray::number(color.green()) + "\\blue" + QByteArray::number(color.blue()) + ";}";
    // \cf1 selects the colour written above, because the leading ';' in colortbl leaves entry 0 as
    // the reader's default.
    out += "\r\n\\pard\\plain\\f0\\fs" + QByteArray::number(halfPoints) + "\\cf1";
    if (font.bold())
        out += "\\b";
    if (font.italic())
        out += "\\i";
    if (font.underline())
        out += "\\ul";
    if (font.strikeOut())
        out += "\\strike";
    out += ' ';
    for (const QString& row : rows) {
        AppendText(out, row);
        out += "\\par\r\n";
    }
    out += "}\r\n";
    return out;
}

QStringList DocumentRows(const QTextDocument& document) {
    // The blocks' own text: the plain text view would turn no-break spaces
    // into blanks.
    QStringList rows;
    // An empty document still has one block; this check makes it give no rows rather than one
    // empty row.
    if (!document.isEmpty())
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
            rows.append(block.text());
    return rows;
}

QByteArray RichTextRows(const QTextDocument& document, const QFont& font, QColor color) {
    return BuildRtf(DocumentRows(document), font, color);
}

} // namespace tg
