/*
 * Builds the terminal form of converted art. BuildAnsi walks the art's cells row by row and reads
 * each cell's colour from an RGB888 copy of the colour image. It writes a 24-bit foreground
 * sequence only when that colour differs from the previous cell's. It writes background sequences
 * from art.Bg where given, or else once per row from back. Each cell's code points go out as
 * UTF-8, or through ArtText::AppendSymbol for cluster codes.
 */
#include "output/AnsiWriter.h"

namespace tg {

namespace {

// Writes a channel value in decimal without leading zeros; callers pass bytes 0..255, so at most
// three digits: 7 gives "7", 42 gives "42", 205 gives "205".
void AppendNumber(QByteArray& out, int value) {
    if (value >= 100)
        out += char('0' + value / 100);
    if (value >= 10)
        out += char('0' + value / 10 % 10);
    out += char('0' + value % 10);
}

// The plane is '3' for foreground or '4' for background, so the result reads ESC[38;2;R;G;Bm or
// ESC[48;2;R;G;Bm; for example '3' with 255, 0, 16 gives ESC[38;2;255;0;16m.
void AppendColour(QByteArray& out, char plane, int r, int g, int b) {
    out += "\x1b[";
    out += plane;
    out += "8;2;";
    AppendNumber(out, r);
    out += ';';
    AppendNumber(out, g);
    out += ';';
    AppendNumber(out, b);
    out += 'm';
}

// Encodes one code point as one to four UTF-8 bytes chosen by its range; for example U+00E9 falls
// below 0x800 and gives C3 A9.
void AppendUtf8(QByteArray& out, char32_t c) {
    if (c >= 0x10000) {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

} // namespace

QByteArray BuildAnsi(const QImage& work, const ArtText& art, std::optional<QColor> back) {
    QByteArray out;
    // Art without cells yields an empty result rather than resets and line feeds.
    if (art.Cells.empty())
        return out;
    // The cells' own colours where the style gives them, else their pixels'.
    const QImage& colours = art.Fg.isNull() ? work : art.Fg;
    // Both images are read as three bytes a pixel, so pixel x of a row starts at byte 3 * x.
    const QImage image = colours.format() == QImage::Format_RGB888
                             ? colours
                             : colours.convertToFormat(QImage::Format_RGB888);
    // A colour sequence is about 19 bytes; most cells of a photo change colour.
    out.reserve(qsizetype(art.Height) * (art.Width * 22 + 24));
    for (int y = 0; y < art.Height; ++y) {
        // The given background is written once at the start of each row, because the reset that
        // ends the previous row clears it; per-cell backgrounds take its place when present.
        if (back && art.Bg.isNull())
            AppendColour(out, '4', back->red(), back->green(), back->blue());
        const uchar* row = image.constScanLine(y);
        const uchar* backs = art.Bg.isNull() ? nullptr : art.Bg.constScanLine(y);
        // Both trackers restart at -1 on every row; no packed 24-bit colour equals -1, so the
        // first written cell of a row always emits its colours again after the reset.
        int last = -1, lastBack = -1;
        for (int x = 0; x < art.Width; ++x) {
            const ArtCell& cell = art.Cells[size_t(y) * art.Width + x];
            // A cell of length zero writes nothing and leaves the trackers unchanged, so the next
            // cell is compared with the last cell actually written.
            if (cell.Length == 0)
                continue;
            const int colour = row[3 * x] << 16 | row[3 * x + 1] << 8 | row[3 * x + 2];
            if (colour != last) {
                AppendColour(out, '3', row[3 * x], row[3 * x + 1], row[3 * x + 2]);
                last = colour;
            }
            if (backs != nullptr) {
                const uchar* b = backs + 3 * x;
                const int colour = b[0] << 16 | b[1] << 8 | b[2];
                if (colour != lastBack) {
                    AppendColour(out, '4', b[0], b[1], b[2]);
                    lastBack = colour;
                }
            }
            for (int k = 0; k < int(cell.Length); ++k) {
                // The first code point comes from First and any further one from Second.
                const char32_t code = k == 0 ? cell.First : char32_t(cell.Second);
                // Codes below ClusterCodeBase are plain code points; the others are cluster codes
                // that the art turns into their text.
                if (code < ClusterCodeBase) {
                    AppendUtf8(out, code);
                    continue;
                }
                QString symbol;
                art.AppendSymbol(symbol, code);
                out += symbol.toUtf8();
            }
        }
        out += "\x1b[0m\n";
    }
    return out;
}

} // namespace tg
