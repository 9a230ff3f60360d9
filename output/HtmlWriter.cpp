/*
 * Writes the HTML page of converted art in two ways. BuildHtml returns the page as lines, with one
 * font element per pixel holding that pixel's cell text or two characters of the classic rows.
 * BuildHtmlBytes produces the bytes directly when cells exist. It encodes each distinct cell text
 * only once, through a hash table from cell to text number. It then copies colour markup and
 * encoded text into a reused row buffer. Both paths share the same head and foot, and escape text
 * with HtmlEscape.
 */
#include "output/HtmlWriter.h"

#include "common/TextCodec.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace tg {

QString ColorToHtml(int red, int green, int blue) {
    static const char digits[] = "0123456789ABCDEF";
    QString text(QLatin1Char('#'));
    for (int value : {red, green, blue}) {
        // Out-of-range channels are clamped first, so (300, -5, 16) gives "#FF0010".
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
            // A high surrogate followed by a low one is copied as a pair; any lone half becomes a
            // numeric reference, so 0xD800 becomes "&#55296;".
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
    // When the rows alone need UTF-8 that decides the page; otherwise the title, caption and site
    // decide it.
    const TextFormat format = FormatForNewText(page.Lines);
    if (format.Encoding == TextEncoding::Utf8)
        return format;
    return FormatForNewText(QStringList{page.Title, page.Caption, page.Site});
}

namespace {

// The lines before the rows.
QStringList HtmlHead(const HtmlPage& page) {
    const QString caption = HtmlEscape(page.Caption);
    const QString title = HtmlEscape(page.Title);
    const QString size = QString::number(page.FontSize);
    QStringList lines;
    // The charset named here comes from HtmlFormat, which must match the encoding the bytes are
    // written in.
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
    return lines;
}

// The lines after the rows.
QStringList HtmlFoot(const HtmlPage& page) {
    QStringList lines;
    const QString caption = HtmlEscape(page.Caption);
    lines << QStringLiteral("</font></pre></td></tr></table>\n")
          << QStringLiteral("<p align=center>Created with <a href=") + HtmlEscape(page.Site) +
                 QStringLiteral("><font size=2><b>") + caption + QStringLiteral("</b></font></a>\n")
          << QStringLiteral("</BODY>") << QStringLiteral("</HTML>");
    return lines;
}

// The cells the page draws from, where it has them.
const ArtText* HtmlCells(const HtmlPage& page) {
    // Art with no cells counts as absent, so the page falls back to the classic rows.
    return page.Art != nullptr && !page.Art->Cells.empty() ? page.Art : nullptr;
}

} // namespace

QStringList BuildHtml(const HtmlPage& page) {
    QStringList lines = HtmlHead(page);
    const QImage work = page.Work.convertToFormat(QImage::Format_RGB888);
    // The cells where the page has them: a cell's text is then whole even
    // when its characters take several UTF-16 units each.
    const ArtText* art = HtmlCells(page);
    // Exactly one of this loop and the next runs, depending on whether the page has cells; both
    // stop at the smaller of the art's and the image's sizes.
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
        // value(y) gives an empty row for a missing line, and mid(2 * x, 2) gives fewer than two
        // characters past the row's end, so short rows give empty or one-character cells.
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

    lines += HtmlFoot(page);
    return lines;
}

QByteArray BuildHtmlBytes(const HtmlPage& page) {
    const ArtText* art = HtmlCells(page);
    // Without cells the bytes come from the line-built page.
    if (art == nullptr)
        return LinesToBytes(BuildHtml(page));
    const QStringList head = HtmlHead(page), foot = HtmlFoot(page);
    const QImage work = page.Work.convertToFormat(QImage::Format_RGB888);
    const int height = std::min(art->Height, work.height());
    const int width = std::min(art->Width, work.width());

    // Each distinct cell once, by its code points, in a small open table.
    const auto keyOf = [](const ArtCell& cell) {
        // The cell's three fields are packed into one key, so equal cells share one table entry.
        return quint64(cell.First) << 32 | quint64(cell.Second) << 2 | cell.Length;
    };
    std::vector<quint64> keys(64);
    std::vector<int> places(64, -1);
    std::vector<int> index(size_t(width) * height);
    QStringList texts;
    const auto slotOf = [&](quint64 key) {
        // Linear probing with a mask needs the table size to stay a power of two; it starts at 64
        // and only ever doubles.
        size_t at = size_t((key * 0x9E3779B97F4A7C15ull) >> 40) & (places.size() - 1);
        while (places[at] >= 0 && keys[at] != key)
            at = (at + 1) & (places.size() - 1);
        return at;
    };
    for (int y = 0; y < height; ++y) {
        const ArtCell* cells = art->Cells.data() + size_t(y) * art->Width;
        int* out = index.data() + size_t(y) * width;
        for (int x = 0; x < width; ++x) {
            const quint64 key = keyOf(cells[x]);
            size_t at = slotOf(key);
            if (places[at] < 0) {
                // The table grows before it becomes more than half full: with 32 texts, adding a
                // 33rd gives 2 * 33 = 66 > 64, so it grows to 128.
                if (2 * (texts.size() + 1) > qsizetype(places.size())) {
                    std::vector<quint64> oldKeys(places.size() * 2);
                    std::vector<int> oldPlaces(places.size() * 2, -1);
                    // The new empty vectors are swapped in, and the old entries are reinserted at
                    // slots computed for the doubled size; the pending key's slot is then searched
                    // again.
                    oldKeys.swap(keys);
                    oldPlaces.swap(places);
                    for (size_t i = 0; i < oldPlaces.size(); ++i)
                        if (oldPlaces[i] >= 0) {
                            const size_t to = slotOf(oldKeys[i]);
                            keys[to] = oldKeys[i];
                            places[to] = oldPlaces[i];
                        }
                    at = slotOf(key);
                }
                keys[at] = key;
                places[at] = int(texts.size());
                texts << HtmlEscape(art->CellText(cells[x]));
            }
            // Each cell position records the number of its distinct text, for the writing pass
            // below.
            out[x] = places[at];
        }
    }
    // The encoding of the whole, as LinesToBytes decides it: the markup
    // between the cells is ASCII, so the cells' texts decide as the rows do.
    const TextFormat format = FormatForNewText(head + foot + texts);
    std::vector<QByteArray> encoded;
    encoded.reserve(size_t(texts.size()));
    for (const QString& text : texts)
        encoded.push_back(EncodeText(text, format));
    // A lookup table of the two hex digits of every byte, used to write colours without formatting
    // calls.
    char hex[256][2];
    for (int v = 0; v < 256; ++v) {
        hex[v][0] = "0123456789ABCDEF"[v >> 4];
        hex[v][1] = "0123456789ABCDEF"[v & 15];
    }

    QByteArray bytes = EncodeLines(head, format);
    static constexpr char Open[] = "<font color=", Style[] = " style=\"background-color:",
                          Close[] = "</font>";
    // The markup of a cell: its element with its colour, and the background's.
    constexpr qsizetype Markup = sizeof Open - 1 + 7 + 1 + sizeof Close - 1;
    constexpr qsizetype BackMarkup = sizeof Style - 1 + 7 + 1;
    const bool backs = !art->Bg.isNull();
    qsizetype longest = 0;
    for (const QByteArray& text : encoded)
        longest = std::max(longest, text.size());
    bytes.reserve(bytes.size() +
                  qsizetype(height) * (width * (Markup + (backs ? BackMarkup : 0) + longest) + 2));
    // The row buffer is sized for every cell taking the longest encoded text plus both markups,
    // plus 2 for CR LF, so the unchecked copies below cannot overrun it.
    QByteArray row(qsizetype(width) * (Markup + (backs ? BackMarkup : 0) + longest) + 2,
                   Qt::Uninitialized);
    const auto append = [](char*& to, const char* text, size_t size) {
        std::memcpy(to, text, size);
        to += size;
    };
    const auto colour = [&](char*& to, const uchar* rgb) {
        *to++ = '#';
        for (int c = 0; c < 3; ++c) {
            *to++ = hex[rgb[c]][0];
            *to++ = hex[rgb[c]][1];
        }
    };
    for (int y = 0; y < height; ++y) {
        const uchar* pixel = work.constScanLine(y);
        const uchar* back = backs ? art->Bg.constScanLine(y) : nullptr;
        const int* cell = index.data() + size_t(y) * width;
        char* to = row.data();
        for (int x = 0; x < width; ++x, pixel += 3) {
            append(to, Open, sizeof Open - 1);
            colour(to, pixel);
            if (back != nullptr) {
                append(to, Style, sizeof Style - 1);
                colour(to, back + 3 * x);
                *to++ = '"';
            }
            *to++ = '>';
            const QByteArray& text = encoded[size_t(cell[x])];
            append(to, text.constData(), size_t(text.size()));
            append(to, Close, sizeof Close - 1);
        }
        *to++ = '\r';
        *to++ = '\n';
        bytes.append(row.constData(), to - row.constData());
    }
    // The foot is encoded in the same format as the head and the cells.
    bytes += EncodeLines(foot, format);
    return bytes;
}

} // namespace tg
