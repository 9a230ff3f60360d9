#pragma once
// The HTML page of a converted picture: one coloured element per pixel of the
// working image, holding that pixel's cell of the text rows.

#include "common/TextCodec.h"
#include "convert/ArtText.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>

namespace tg {

// "#RRGGBB" in upper-case hexadecimal digits.
QString ColorToHtml(int red, int green, int blue);
inline QString ColorToHtml(QColor color) {
    return ColorToHtml(color.red(), color.green(), color.blue());
}

// Text made safe for an HTML page: "&", "<", ">" and the double quote
// become entities; every other character stays as it is.
QString HtmlEscape(const QString& text);

struct HtmlPage {
    QImage Work;       // the working image, one element per pixel
    QStringList Lines; // the text rows, two characters per pixel
    QColor Back = Qt::white;
    int FontSize = 8;
    QString Title;   // the page's title
    QString Caption; // the product's caption, for the generator and the credit
    QString Site;    // the product's web address, for the credit link
    // The cells of a style of one character a cell: each element holds its
    // cell's character, on the cell's background where the style gives one
    // (Art->Bg). Null for the classic rows.
    const ArtText* Art = nullptr;
};

// The encoding the page is written in: the system's 8-bit code page when
// every character of it fits, else UTF-8 (see TextCodec).
TextFormat HtmlFormat(const HtmlPage& page);

// The document, one entry per line as it is written; an entry may end in a
// line feed of its own. Its META charset names HtmlFormat's encoding.
QStringList BuildHtml(const HtmlPage& page);

// The document's bytes as the lines' (LinesToBytes of BuildHtml), made
// straight from the cells: each distinct cell text and colour is written
// once into a table, no text is made per cell.
QByteArray BuildHtmlBytes(const HtmlPage& page);

} // namespace tg
