#include "output/HtmlWriter.h"

#include "common/TextCodec.h"

#include <algorithm>

namespace tg {

QString ColorToHtml(int red, int green, int blue) {
    static const char digits[] = "0123456789ABCDEF";
    QString text(QLatin1Char('#'));
    for (int value : {red, green, blue}) {
        value = std::clamp(value, 0, 255);
        text += QLatin1Char(digits[value / 16]);
        text += QLatin1Char(digits[value % 16]);
    }
    return text;
}

QString HtmlEscape(const QString& text) {
    QString escaped;
    escaped.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        switch (ch.unicode()) {
        case '&':
            escaped += QLatin1String("&amp;");
            break;
        case '<':
            escaped += QLatin1String("&lt;");
            break;
        case '>':
            escaped += QLatin1String("&gt;");
            break;
        case '"':
            escaped += QLatin1String("&quot;");
            break;
        default:
            if (!ch.isSurrogate()) {
                escaped += ch;
            } else if (ch.isHighSurrogate() && i + 1 < text.size() &&
                       text[i + 1].isLowSurrogate()) {
                escaped += ch;
                escaped += text[++i];
            } else {
                // Half a pair is no character in any encoding.
                escaped += QStringLiteral("&#%1;").arg(uint(ch.unicode()));
            }
        }
    }
    return escaped;
}

TextFormat HtmlFormat(const HtmlPage& page) {
    const TextFormat format = FormatForNewText(page.Lines);
    if (format.Encoding == TextEncoding::Utf8)
        return format;
    return FormatForNewText(QStringList{page.Title, page.Caption, page.Site});
}

QStringList BuildHtml(const HtmlPage& page) {
    const QString title = HtmlEscape(page.Title);
    const QString caption = HtmlEscape(page.Caption);
    const QString size = QString::number(page.FontSize);
    QStringList lines;
    lines << QStringLiteral("<HTML>")
          << QStringLiteral("<HEAD><META charset=\"%1\">")
                 .arg(EncodingName(HtmlFormat(page).Encoding))
          << QStringLiteral("<TITLE>ASCII Art - ") + title + QStringLiteral("</TITLE>")
          << QStringLiteral("<META name=\"keywords\" content=\"ascii,") + title +
                 QStringLiteral(",ascii ") + title +
                 QStringLiteral(",graphics,ascii graphics,ascii text\">")
          << QStringLiteral("<META name=\"description\" content=\"ASCII Art - HTML file created "
                            "from the picture\">")
          << QStringLiteral("<META name=\"generator\" content=\"") + caption + QStringLiteral("\">")
          << QStringLiteral("</HEAD>") << QStringLiteral("<BODY>\n")
          << QStringLiteral("<p align=center><b>ASCII Art - ") + title + QStringLiteral("</b>")
          << QStringLiteral("<p align=center>\n<table align=center style=\"font-size:") + size +
                 QStringLiteral("pt;background-color:") + ColorToHtml(page.Back) +
                 QStringLiteral("\" cellpadding=0 cellspacing=0 border=0>")
          << QStringLiteral("<tr><td align=center>")
          << QStringLiteral("<pre><font style=\"font-size:") + size + QStringLiteral("pt\">");

    const QImage work = page.Work.convertToFormat(QImage::Format_RGB888);
    // The cells where the page has them: a cell's text is then whole even
    // when its characters take several UTF-16 units each.
    const ArtText* art = page.Art != nullptr && !page.Art->Cells.empty() ? page.Art : nullptr;
    for (int y = 0; art != nullptr && y < std::min(art->Height, work.height()); ++y) {
        const uchar* pixel = work.constScanLine(y);
        const uchar* back = art->Bg.isNull() ? nullptr : art->Bg.constScanLine(y);
        QString row;
        row.reserve(work.width() * 60);
        for (int x = 0; x < std::min(art->Width, work.width()); ++x, pixel += 3) {
            row += QLatin1String("<font color=");
            row += ColorToHtml(pixel[0], pixel[1], pixel[2]);
            if (back != nullptr) {
                row += QLatin1String(" style=\"background-color:");
                row += ColorToHtml(back[3 * x], back[3 * x + 1], back[3 * x + 2]);
                row += QLatin1Char('"');
            }
            row += QLatin1Char('>');
            row += HtmlEscape(art->CellText(art->Cells[size_t(y) * art->Width + x]));
            row += QLatin1String("</font>");
        }
        lines << row;
    }
    for (int y = 0; art == nullptr && y < work.height(); ++y) {
        const uchar* pixel = work.constScanLine(y);
        const QStringList characters = UserCharacters(page.Lines.value(y));
        QString row;
        row.reserve(work.width() * 28);
        for (int x = 0; x < work.width(); ++x, pixel += 3) {
            row += QLatin1String("<font color=");
            row += ColorToHtml(pixel[0], pixel[1], pixel[2]);
            row += QLatin1Char('>');
            row += HtmlEscape(characters.mid(2 * x, 2).join(QString()));
            row += QLatin1String("</font>");
        }
        lines << row;
    }

    lines << QStringLiteral("</font></pre></td></tr></table>\n")
          << QStringLiteral("<p align=center>Created with <a href=") + HtmlEscape(page.Site) +
                 QStringLiteral("><font size=2><b>") + caption + QStringLiteral("</b></font></a>\n")
          << QStringLiteral("</BODY>") << QStringLiteral("</HTML>");
    return lines;
}

} // namespace tg
