/*
 * Turns a line of text into rows of characters. DrawBannerBitmap paints the text black on white in
 * a pixel-sized, unantialiased copy of the font. BannerRows then scans that image row by row,
 * writing the mode's cell for each dark pixel and the background for every other pixel.
 * BannerSession::Render runs the two in that order and keeps the bitmap, the rows and a generator
 * whose state carries over from one render to the next. The step modes map pixel coordinates onto
 * one table of printable Windows-1252 codes, built once and searched by binary search.
 */
#include "banner/Banner.h"

#include "common/AppError.h"
#include "common/TextCodec.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cstring>
#include <vector>

namespace tg {

namespace {

// The printable Windows-1252 codes in code order (see StepChar).
const std::vector<unsigned char>& PrintableCodes() {
    // Built once on first use. The codes are pushed in ascending order, which PrintableCode's
    // binary_search depends on. 0x21 to 0xFF is 223 codes; leaving out the eight listed below
    // gives 215.
    static const std::vector<unsigned char> codes = [] {
        std::vector<unsigned char> list;
        for (int code = 0x21; code <= 0xFF; ++code) {
            const bool unprintable = code == 0x7F || code == 0x81 || code == 0x8D || code == 0x8F ||
                                     code == 0x90 || code == 0x9D || code == 0xA0 || code == 0xAD;
            if (!unprintable)
                list.push_back(static_cast<unsigned char>(code));
        }
        return list;
    }();
    return codes;
}

// Looks the code up in the sorted table, so any code outside 0x21 to 0xFF, or one of the eight
// left out, gives false.
bool PrintableCode(int code) {
    const auto& codes = PrintableCodes();
    return std::binary_search(codes.begin(), codes.end(), code);
}

} // namespace

// Index 2 gives ColStep. Both -1 (no selection) and 7 give OneChar.
BannerMode BannerModeAt(int index) {
    return index >= 0 && index <= 3 ? BannerMode(index) : BannerMode::OneChar;
}

QFont BannerBoxFont() {
    QFont font = DefaultRenderingFont();
    // Rows of a thousand characters and more are laid out at every
    // keystroke; where the text needs no shaping (Latin text in a monospaced
    // font), skipping it halves the cost.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

// The six literals together are exactly 70 characters (14 + 10 + 4 + 26 + 1 + 15). Some
// characters, such as ';', '[' and ']', appear twice, so random mode picks them more often than
// the others.
const std::array<QChar, 70>& RandomChars() {
    static const std::array<QChar, 70> table = [] {
        const QString text = QStringLiteral("!@#$%^&*()~_|?") + QStringLiteral("1234567890") +
                             QStringLiteral("-+=\\") +
                             QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ") + QStringLiteral("\"") +
                             QStringLiteral("[];{};':[],./<>");
        std::array<QChar, 70> chars{};
        for (int i = 0; i < 70; ++i)
            chars[size_t(i)] = text.at(i);
        return chars;
    }();
    return table;
}

QChar StepChar(int start, int steps) {
    const auto& codes = PrintableCodes();
    // The sum is taken in long long, so a large steps value cannot overflow int.
    const long long code = static_cast<long long>(start) + steps;
    if (code >= 0x21 && code <= 0xFF) {
        // An unprintable code shows the printable code after it.
        int printable = int(code);
        // The loop always stops, because 0xFF is printable and the last code left out is 0xAD.
        // Code 0x7F, for example, shows 0x80.
        while (!PrintableCode(printable))
            ++printable;
        return CodePageChar(static_cast<unsigned char>(printable));
    }
    // Beyond the code page the printable codes run again from "!".
    const auto count = static_cast<long long>(codes.size());
    // Code 0x105 gives position 5, which is codes[5] = 0x26. Codes below 0x21 give a negative
    // remainder, which is moved back into range. Code 0x20 gives -224 % 215 = -9, then 206, so it
    // shows codes[206] = 0xF7 and the sequence runs backwards from the end of the table.
    long long position = (code - 0x100) % count;
    if (position < 0)
        position += count;
    return CodePageChar(codes[size_t(position)]);
}

// Pixel row 0 shows code 61, and row 200 shows code 261, which wraps to codes[5].
QChar RowStepChar(int y) {
    return StepChar(61, y);
}

QChar ColStepChar(int x) {
    return StepChar(65, x);
}

// A 12 pt font becomes 16 px. A fractional size such as 0.5 pt rounds to 1 px instead of 0. A font
// with no point size (one set in pixels) keeps its pixel size.
QFont BannerPixelFont(const QFont& font) {
    QFont pixelFont = font;
    if (font.pointSizeF() > 0)
        pixelFont.setPixelSize(std::max(1, qRound(font.pointSizeF() * 96.0 / 72.0)));
    pixelFont.setStyleStrategy(
        QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
    pixelFont.setHintingPreference(QFont::PreferFullHinting);
    return pixelFont;
}

// DrawBannerBitmap and BannerSession::Render both measure through this function, so the size of
// the image and the size checked before throwing always agree.
QSize BannerExtent(const QString& text, const QFont& font) {
    const QFontMetrics metrics(BannerPixelFont(font));
    return QSize(metrics.horizontalAdvance(text), metrics.height());
}

QImage DrawBannerBitmap(const QString& text, const QFont& font) {
    const QFont pixelFont = BannerPixelFont(font);
    const QFontMetrics metrics(pixelFont);
    const QSize extent = BannerExtent(text, font);
    // For an empty text the result is a null image; BannerRows turns that into no rows, and Render
    // does not throw.
    if (extent.isEmpty())
        return QImage();
    QImage bitmap(extent, QImage::Format_RGB888);
    // A null image here means the image could not be allocated; Render detects that case by
    // comparing against a non-empty extent.
    if (bitmap.isNull())
        return bitmap;
    // White has no zero byte, so BannerRows' memchr scan skips the background entirely.
    bitmap.fill(Qt::white);
    // The text is laid out once and drawn a few glyphs at a time at their
    // places: large glyphs are filled as outlines, and one outline of the
    // whole line costs far more than its pieces.
    QPainter painter(&bitmap);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::black);
    QTextLayout layout(text, pixelFont);
    // The text direction is taken from the painter, and with AlignAbsolute the line still starts
    // at x = 0 whatever the direction. NoWrap keeps the whole text on the single line created
    // below.
    QTextOption option(Qt::AlignLeft | Qt::AlignAbsolute);
    option.setTextDirection(painter.layoutDirection());
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid())
        return bitmap;
    line.setPosition(QPointF(0, 0));
    // The baseline where drawing the whole text at (0, ascent) puts it.
    const QPointF offset(0, metrics.ascent() - line.ascent());
    constexpr qsizetype Piece = 8;
    for (const QGlyphRun& run : line.glyphRuns()) {
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        // A run of 20 glyphs is drawn as the pieces 0–7, 8–15 and 16–19. Each piece keeps the
        // run's font and flags and gets only its own glyph indexes and absolute positions.
        for (qsizetype from = 0; from < glyphs.size(); from += Piece) {
            const qsizetype count = std::min(Piece, glyphs.size() - from);
            QGlyphRun piece = run;
            piece.setGlyphIndexes(glyphs.mid(from, count));
            piece.setPositions(positions.mid(from, count));
            painter.drawGlyphRun(offset, piece);
        }
    }
    // Ends painting before the image is returned.
    painter.end();
    return bitmap;
}

QStringList BannerRows(const QImage& bitmap, BannerMode mode, const QString& letter,
                       const QString& background, BannerRandom& random) {
    QStringList rows;
    if (bitmap.isNull())
        return rows;
    // Converts only when the format differs, because the scan below reads 3 bytes per pixel.
    const QImage image = bitmap.format() == QImage::Format_RGB888
                             ? bitmap
                             : bitmap.convertToFormat(QImage::Format_RGB888);
    const QString back = background.isEmpty() ? QStringLiteral(" ") : background;
    const QString backPair = back + back;
    const auto* backUnits = reinterpret_cast<const char16_t*>(backPair.constData());
    // With background ".", backPair is ".." and backSize is 2, so each background pixel writes
    // backSize units.
    const qsizetype backSize = backPair.size();
    // The letter cell of "one char"; the other modes' cells are a character
    // and a blank.
    const QString letterCell = letter + QLatin1Char(' ');
    const auto* letterUnits = reinterpret_cast<const char16_t*>(letterCell.constData());
    // The letter "@" gives a 2-unit cell. A letter of two characters, such as "##", gives a 3-unit
    // cell in OneChar mode; every other mode always writes exactly 2 units.
    const qsizetype cellSize = mode == BannerMode::OneChar ? letterCell.size() : 2;
    const int width = image.width();
    const size_t rowBytes = size_t(width) * 3;
    std::vector<char16_t> columnChars;
    if (mode == BannerMode::ColStep) {
        columnChars.resize(size_t(width));
        for (int x = 0; x < width; ++x)
            columnChars[size_t(x)] = ColStepChar(x).unicode();
    }
    const auto& randomChars = RandomChars();
    // The background of count pixels.
    const auto fillBackground = [&](char16_t* out, qsizetype count) {
        // Fast path for a one-unit background: both units are the same character, so 2 × count
        // copies of it are written in one call.
        if (backSize == 2 && backUnits[0] == backUnits[1])
            return std::fill_n(out, 2 * count, backUnits[0]);
        for (; count > 0; --count)
            out = std::copy_n(backUnits, backSize, out);
        return out;
    };
    std::vector<int> inkColumns;
    inkColumns.reserve(size_t(width));
    for (int y = 0; y < image.height(); ++y) {
        // A letter pixel (gray 0: a sum of at most 2) has a zero channel, so
        // only the pixels that hold a zero byte are looked at.
        const uchar* row = image.constScanLine(y);
        inkColumns.clear();
        // If a zero byte is found at offset 7, then x = 2 and the pixel bytes are 6 to 8. The next
        // search then starts at byte 9, so each pixel is checked at most once.
        for (size_t from = 0; from < rowBytes;) {
            const void* zero = std::memchr(row + from, 0, rowBytes - from);
            if (zero == nullptr)
                break;
            const size_t x = size_t(static_cast<const uchar*>(zero) - row) / 3;
            const uchar* pixel = row + 3 * x;
            // The sum threshold matches the gray value being 0 under integer division. Pixel
            // (1,1,0) sums to 2 and counts as a letter; pixel (1,1,1) has gray 1 and does not.
            if (pixel[0] + pixel[1] + pixel[2] <= 2)
                inkColumns.push_back(int(x));
            from = 3 * (x + 1);
        }
        if (inkColumns.empty())
            continue;
        const auto inked = qsizetype(inkColumns.size());
        // The buffer is sized exactly. With width 5, two inked pixels, 2-unit cells and a 2-unit
        // background, it holds 2·2 + 3·2 = 10 units, and every one of them is written below.
        QString line(inked * cellSize + (width - inked) * backSize, Qt::Uninitialized);
        char16_t* out = reinterpret_cast<char16_t*>(line.data());
        const char16_t rowChar = RowStepChar(y).unicode();
        int next = 0; // the first pixel not yet written
        for (const int x : inkColumns) {
            out = fillBackground(out, x - next);
            next = x + 1;
            switch (mode) {
            case BannerMode::OneChar:
                out = std::copy_n(letterUnits, cellSize, out);
                // The letter cell already ends in its blank, so continue skips the blank written
                // after the switch.
                continue;
            case BannerMode::RowStep:
                *out++ = rowChar;
                break;
            case BannerMode::ColStep:
                *out++ = columnChars[size_t(x)];
                break;
            case BannerMode::Random:
                *out++ = randomChars[size_t(random.Next() % 70)].unicode();
                break;
            }
            *out++ = u' ';
        }
        // Fills from the last ink pixel to the right edge, which leaves out its returned pointer.
        fillBackground(out, width - next);
        rows.append(line);
    }
    return rows;
}

BannerSession::BannerSession() {
    // Advances the generator from 1 before the first render.
    Random.Next();
}

void BannerSession::Render() {
    Bitmap = DrawBannerBitmap(Text, Font);
    if (Bitmap.isNull() && !BannerExtent(Text, Font).isEmpty()) {
        // Rows is cleared so that no rows from an earlier text survive the throw; Bitmap is
        // already null at this point.
        Rows.clear();
        throw AppError(QStringLiteral("The banner is too large to draw"));
    }
    Rows = BannerRows(Bitmap, Mode, Letter, Background, Random);
}

} // namespace tg
