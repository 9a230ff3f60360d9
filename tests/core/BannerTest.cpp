// The banner pipeline: drawing, the pixel walk, the four modes and the
// printable step sequence.
#include "banner/Banner.h"
#include "common/TextCodec.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

using namespace tg;

// Defined at global scope beside QString so that gtest's printer finds it; a failed comparison of
// banner rows then shows the text in quotes, converted with toStdString, rather than as raw bytes.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
// A QChar prints as U+ and its code in hex; the + 0 promotes the char16_t code to int so the
// stream writes a number, and std::dec puts the stream back to decimal for whatever follows.
inline void PrintTo(QChar ch, std::ostream* out) {
    *out << "U+" << std::hex << ch.unicode() + 0 << std::dec;
}

namespace {

// A pixel counts as ink when red, green and blue sum to at most 2, which for the pure black and
// white bitmaps checked below means black.
bool Ink(const QImage& bitmap, int x, int y) {
    const QRgb pixel = bitmap.pixel(x, y);
    return qRed(pixel) + qGreen(pixel) + qBlue(pixel) <= 2;
}

// The pixel rows of the drawing that hold ink, top first.
std::vector<int> InkedRows(const QImage& bitmap) {
    // Each row is recorded once, at its first inked pixel, thanks to the break, so the result is
    // in ascending order without duplicates.
    std::vector<int> rows;
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x)
            if (Ink(bitmap, x, y)) {
                rows.push_back(y);
                break;
            }
    return rows;
}

// Render fills Bitmap and Rows from Text, Mode and Font, which the tests then read; the defaults
// give the one-character mode at 8 points.
BannerSession Rendered(const QString& text, BannerMode mode = BannerMode::OneChar, int points = 8) {
    BannerSession session;
    session.Text = text;
    session.Mode = mode;
    session.Font.setPointSize(points);
    session.Render();
    return session;
}

// A character a reader sees: in the code page, neither a control nor blank.
bool Printable(QChar ch) {
    // CodePageByte reports whether the character has a byte in the code page and writes that byte;
    // requiring 0x21 or above rejects the space and control codes, and U+00AD, the soft hyphen, is
    // excluded by itself.
    unsigned char byte = 0;
    return CodePageByte(ch.unicode(), byte) && ch.isPrint() && !ch.isSpace() && ch != QChar(0xAD) &&
           byte >= 0x21;
}

} // namespace

// At each size the bitmap is exactly the text's advance by the font height, and every inked bitmap
// row becomes one banner row of two characters per pixel: "@ " for ink, two blanks otherwise.
TEST(Banner, FirstStartBannerIsPairsOfEqualLinesWithInkTopAndBottom) {
    for (int points : {8, 20, 36}) {
        SCOPED_TRACE(points);
        const BannerSession banner = Rendered(QStringLiteral("ASCII"), BannerMode::OneChar, points);
        const QImage& bitmap = banner.Bitmap;
        // The metrics come from BannerPixelFont, the font the bitmap is drawn with, not from the
        // session font itself.
        const QFontMetrics metrics(BannerPixelFont(banner.Font));
        EXPECT_EQ(bitmap.size(),
                  QSize(metrics.horizontalAdvance(QStringLiteral("ASCII")), metrics.height()));
        EXPECT_EQ(bitmap.format(), QImage::Format_RGB888);
        // Antialiasing is off: every pixel is pure black or pure white.
        for (int y = 0; y < bitmap.height(); ++y)
            for (int x = 0; x < bitmap.width(); ++x) {
                const QRgb pixel = bitmap.pixel(x, y);
                ASSERT_TRUE(pixel == qRgb(0, 0, 0) || pixel == qRgb(255, 255, 255))
                    << x << "," << y;
            }
        // One row per inked bitmap row, so rows with no ink are dropped; since the kept rows start
        // and end with ink, the first and last both hold an "@".
        ASSERT_EQ(banner.Rows.size(), qsizetype(InkedRows(bitmap).size()));
        ASSERT_GE(banner.Rows.size(), 5);
        for (const QString& row : banner.Rows) {
            // Two characters per pixel: a bitmap 10 pixels wide gives rows of 20 characters.
            ASSERT_EQ(row.size(), 2 * bitmap.width());
            for (qsizetype i = 0; i < row.size(); i += 2) {
                const QString pair = row.mid(i, 2);
                ASSERT_TRUE(pair == QLatin1String("@ ") || pair == QLatin1String("  "))
                    << pair.toStdString();
            }
        }
        EXPECT_TRUE(banner.Rows.front().contains(QLatin1Char('@')));
        EXPECT_TRUE(banner.Rows.back().contains(QLatin1Char('@')));
    }
}

// Three families, four sizes and three texts make 36 cases, each compared pixel for pixel with a
// reference painted in a single call onto a white image of the same size.
TEST(Banner, DrawnInPiecesAsTheWholeLineDraws) {
    // The bitmap is what one drawText of the whole line at (0, ascent) gives,
    // for glyph caches (small sizes) and outlines (large ones) alike, in
    // monospaced and proportional fonts, kerned pairs and other scripts.
    const QString texts[] = {
        QStringLiteral("Tessaglyph banner 20"),
        QStringLiteral("AVAWAY Ta. To, ffi fl -- ||| ~!@#$%^&*() 0123456789 ") +
            QString::fromUtf8("\xc3\xa9\xc3\x9f\xe2\x82\xac \xd0\x96\xd0\xb8\xd0\xb2"),
        QString::fromUtf8("\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d abc"),
    };
    // Both sides use the same QFont, so the comparison holds whichever font the system matches to
    // each family name.
    for (const char* family : {"Courier New", "DejaVu Sans", "Liberation Serif"})
        for (int points : {8, 36, 72, 200})
            for (const QString& text : texts) {
                SCOPED_TRACE(testing::Message()
                             << family << " " << points << " " << text.toStdString());
                QFont font(QString::fromLatin1(family), points);
                const QImage drawn = DrawBannerBitmap(text, font);
                QImage whole(drawn.size(), QImage::Format_RGB888);
                whole.fill(Qt::white);
                QPainter painter(&whole);
                painter.setRenderHint(QPainter::TextAntialiasing, false);
                painter.setFont(BannerPixelFont(font));
                painter.setPen(Qt::black);
                // The baseline sits at the ascent, so the font's full height starts at row 0 of
                // the image.
                painter.drawText(0, QFontMetrics(BannerPixelFont(font)).ascent(), text);
                painter.end();
                ASSERT_FALSE(drawn.isNull());
                // QImage equality compares size, format and every pixel, so one stray pixel fails
                // the case.
                EXPECT_TRUE(drawn == whole);
            }
}

// Each of these texts at 20 points leaves blank rows; banner row i must match bitmap row inked[i]
// pixel by pixel, not row i of the bitmap.
TEST(Banner, RowsWithoutInkAreLeftOut) {
    for (const char* text : {"=", ":", "- -"}) {
        SCOPED_TRACE(text);
        const BannerSession banner = Rendered(QLatin1String(text), BannerMode::OneChar, 20);
        const std::vector<int> inked = InkedRows(banner.Bitmap);
        ASSERT_GE(inked.size(), 2u);
        // The drawing has blank rows between (or around) the strokes ...
        EXPECT_LT(int(inked.size()), banner.Bitmap.height());
        // ... the banner has one line per inked row and no other.
        ASSERT_EQ(banner.Rows.size(), qsizetype(inked.size()));
        for (qsizetype i = 0; i < banner.Rows.size(); ++i) {
            const QString& row = banner.Rows[i];
            for (int x = 0; x < banner.Bitmap.width(); ++x)
                ASSERT_EQ(row.mid(2 * x, 2), Ink(banner.Bitmap, x, inked[size_t(i)])
                                                 ? QStringLiteral("@ ")
                                                 : QStringLiteral("  "));
        }
    }
    // The braces value-initialize the mode argument.
    const std::vector<int> equals = InkedRows(Rendered(QStringLiteral("="), {}, 20).Bitmap);
    // The inked rows span more rows than there are, so the blank rows between the two bars were
    // skipped: bars on rows 8 to 9 and 12 to 13 span 6 rows but only 4 are inked.
    EXPECT_GT(equals.back() - equals.front() + 1, int(equals.size())); // a gap was closed
}

// Empty text draws nothing and gives a null bitmap; three spaces still have an advance and give a
// bitmap, but with no ink it yields no rows.
TEST(Banner, EmptyAndBlankTextsGiveNoRows) {
    EXPECT_TRUE(Rendered(QString()).Bitmap.isNull());
    EXPECT_TRUE(Rendered(QString()).Rows.isEmpty());
    const BannerSession blanks = Rendered(QStringLiteral("   "));
    EXPECT_FALSE(blanks.Bitmap.isNull());
    EXPECT_TRUE(blanks.Rows.isEmpty());
}

// BannerRows is called directly with explicit letter and background strings, sharing one
// BannerRandom across the calls.
TEST(Banner, LetterAndBackgroundCharacters) {
    const BannerSession plain = Rendered(QStringLiteral("Tg"));
    const std::vector<int> inked = InkedRows(plain.Bitmap);
    BannerRandom random;

    // An empty background is a blank.
    EXPECT_EQ(BannerRows(plain.Bitmap, BannerMode::OneChar, QStringLiteral("@"), QString(), random),
              plain.Rows);

    // Other characters take the places of "@" and " ".
    const QStringList dotted = BannerRows(plain.Bitmap, BannerMode::OneChar, QStringLiteral("#"),
                                          QStringLiteral("."), random);
    // A letter pixel "@ " becomes "# ", keeping its trailing blank, while a background pair "  "
    // becomes "..", so the background string fills both places of its pair.
    ASSERT_EQ(dotted.size(), plain.Rows.size());
    for (qsizetype i = 0; i < dotted.size(); ++i) {
        QString expected = plain.Rows[i];
        for (qsizetype c = 0; c < expected.size(); c += 2) {
            if (expected[c] == QLatin1Char('@'))
                expected[c] = QLatin1Char('#');
            else
                expected.replace(c, 2, QStringLiteral(".."));
        }
        EXPECT_EQ(dotted[i], expected);
    }

    // An empty letter leaves one blank for each letter pixel.
    const QStringList empty =
        BannerRows(plain.Bitmap, BannerMode::OneChar, QString(), QStringLiteral(" "), random);
    ASSERT_EQ(empty.size(), plain.Rows.size());
    for (qsizetype i = 0; i < empty.size(); ++i) {
        // With an empty letter each letter pixel leaves only the pair's trailing blank, one
        // character instead of two: a width of 12 with 3 letter pixels gives a row of 24 - 3 = 21
        // blanks.
        const qsizetype letters = plain.Rows[i].count(QLatin1Char('@'));
        EXPECT_GT(letters, 0);
        EXPECT_EQ(empty[i].size(), 2 * plain.Bitmap.width() - letters);
        EXPECT_EQ(empty[i].trimmed(), QString());
    }
    EXPECT_EQ(inked.size(), size_t(empty.size()));
}

// In the row-step mode an inked pixel in bitmap row y shows code 61 + y, in the column-step mode
// column x shows 65 + x; y is the bitmap row, so skipped blank rows still advance the code.
TEST(Banner, RowAndColumnStepsFollowThePixelPositions) {
    const BannerSession rows = Rendered(QStringLiteral("Hi"), BannerMode::RowStep, 20);
    const BannerSession cols = Rendered(QStringLiteral("Hi"), BannerMode::ColStep, 20);
    const std::vector<int> inked = InkedRows(rows.Bitmap);
    ASSERT_EQ(rows.Rows.size(), qsizetype(inked.size()));
    ASSERT_EQ(cols.Rows.size(), qsizetype(inked.size()));
    for (qsizetype i = 0; i < rows.Rows.size(); ++i) {
        const int y = inked[size_t(i)];
        for (int x = 0; x < rows.Bitmap.width(); ++x) {
            const bool ink = Ink(rows.Bitmap, x, y);
            EXPECT_EQ(rows.Rows[i].mid(2 * x, 2),
                      ink ? QString(QChar(61 + y)) + QLatin1Char(' ') : QStringLiteral("  "));
            EXPECT_EQ(cols.Rows[i].mid(2 * x, 2),
                      ink ? QString(QChar(65 + x)) + QLatin1Char(' ') : QStringLiteral("  "));
        }
    }
}

TEST(Banner, StepCodesAreSixtyOnePlusRowAndSixtyFivePlusColumn) {
    const struct {
        QChar Got, Expected;
    } cases[] = {
        {RowStepChar(0), QLatin1Char('=')},
        {RowStepChar(3), QLatin1Char('@')},
        {RowStepChar(4), QLatin1Char('A')},
        {RowStepChar(65), QLatin1Char('~')},
        {ColStepChar(0), QLatin1Char('A')},
        {ColStepChar(25), QLatin1Char('Z')},
        {ColStepChar(26), QLatin1Char('[')},
        {ColStepChar(61), QLatin1Char('~')},
        // 0x80 and on, exactly the code: column 100 is 0xA5, not 0xAC.
        {RowStepChar(67), QChar(0x20AC)},
        {ColStepChar(63), QChar(0x20AC)},
        {ColStepChar(100), QChar(0xA5)},
        {RowStepChar(194), QChar(0xFF)},
        {ColStepChar(190), QChar(0xFF)},
        // The unprintable codes show the next printable one.
        {RowStepChar(66), QChar(0x20AC)},
        {ColStepChar(62), QChar(0x20AC)},
        {ColStepChar(0x81 - 65), QChar(0x201A)},
        {ColStepChar(0x8D - 65), QChar(0x17D)},
        {ColStepChar(0x8F - 65), QChar(0x2018)},
        {ColStepChar(0x90 - 65), QChar(0x2018)},
        {ColStepChar(0x9D - 65), QChar(0x17E)},
        {ColStepChar(0xA0 - 65), QChar(0xA1)},
        {ColStepChar(0xAD - 65), QChar(0xAE)},
        // Past 0xFF the printable codes run again from "!".
        {RowStepChar(195), QLatin1Char('!')},
        {ColStepChar(191), QLatin1Char('!')},
        {ColStepChar(192), QLatin1Char('"')},
        {ColStepChar(191 + 215), QLatin1Char('!')},
    };
    // The + 0 makes the failure message print the code as a number.
    for (const auto& c : cases)
        EXPECT_EQ(c.Got, c.Expected) << c.Got.unicode() + 0;
    // Wherever 61 + y or 65 + x is printable, it is that very code.
    for (int n = 0; 61 + n <= 0xFF; ++n) {
        // For every code up to 0xFF that the code page maps to a printable character other than
        // U+00A0 and U+00AD, the step character must be that character itself.
        const QChar rowCode = CodePageChar(static_cast<unsigned char>(61 + n));
        if (Printable(rowCode) && rowCode != QChar(0xA0) && rowCode != QChar(0xAD)) {
            ASSERT_EQ(RowStepChar(n), rowCode) << n;
        }
        // Column codes start at 65 rather than 61, so they reach 0xFF four steps sooner and need
        // this guard.
        if (65 + n <= 0xFF) {
            const QChar colCode = CodePageChar(static_cast<unsigned char>(65 + n));
            if (Printable(colCode) && colCode != QChar(0xA0) && colCode != QChar(0xAD)) {
                ASSERT_EQ(ColStepChar(n), colCode) << n;
            }
        }
    }
    // The first thousand indices reach well past 0xFF, where the codes run again from "!", and
    // every one must still be printable.
    for (int n = 0; n < 1000; ++n) {
        ASSERT_TRUE(Printable(RowStepChar(n))) << n << ": " << RowStepChar(n).unicode() + 0;
        ASSERT_TRUE(Printable(ColStepChar(n))) << n;
    }

    // A drawing taller and wider than the codes reach stays printable.
    const BannerSession tall = Rendered(QStringLiteral("|"), BannerMode::RowStep, 170);
    // A 170-point bar over 200 pixels tall and eight wide letters over 200 pixels wide push the
    // row and column codes past 0xFF.
    const BannerSession wide = Rendered(QStringLiteral("WWWWWWWW"), BannerMode::ColStep, 36);
    ASSERT_GT(tall.Bitmap.height(), 200);
    ASSERT_GT(wide.Bitmap.width(), 200);
    // Every character of every row must be either the blank after a pixel or a printable code.
    for (const BannerSession* banner : {&tall, &wide})
        for (const QString& row : banner->Rows)
            for (QChar ch : row)
                ASSERT_TRUE(ch == QLatin1Char(' ') || Printable(ch)) << ch.unicode() + 0;
}

// Two fresh sessions give equal rows, so the random sequence starts anew with each session, while
// rendering the same session again carries it on.
TEST(Banner, RandomIsTheSameEveryRunAndRunsOnWithinOne) {
    BannerSession first = Rendered(QStringLiteral("Hi"), BannerMode::Random);
    const BannerSession again = Rendered(QStringLiteral("Hi"), BannerMode::Random);
    EXPECT_EQ(first.Rows, again.Rows);
    // The first letter pixels, in reading order, take the values after the
    // one drawn at start-up: 130, 10982, 1090, ... mod 70.
    QString letters;
    for (const QString& row : first.Rows)
        for (qsizetype i = 0; i < row.size(); i += 2)
            if (row[i] != QLatin1Char(' '))
                letters += row[i];
    // The expected prefix pins the first seven letters of the sequence; every letter must also be
    // one of RandomChars and not lower case.
    EXPECT_TRUE(letters.startsWith(QStringLiteral(";:MIT+R"))) << letters.toStdString();
    for (QChar ch : letters) {
        EXPECT_FALSE(ch.isLower());
        EXPECT_NE(std::find(RandomChars().begin(), RandomChars().end(), ch), RandomChars().end());
    }
    // The rows are copied before the second Render, which replaces them in place.
    const QStringList before = first.Rows;
    first.Render();
    EXPECT_NE(first.Rows, before);
}

// Indices 0 to 3 pick the four modes in order; any other index, negative or past the list, falls
// back to the one-character mode.
TEST(Banner, ModeIndexOutsideTheListIsOneChar) {
    const struct {
        int Index;
        BannerMode Mode;
    } cases[] = {{-1, BannerMode::OneChar}, {0, BannerMode::OneChar}, {1, BannerMode::RowStep},
                 {2, BannerMode::ColStep},  {3, BannerMode::Random},  {4, BannerMode::OneChar},
                 {7, BannerMode::OneChar}};
    for (const auto& c : cases)
        EXPECT_EQ(BannerModeAt(c.Index), c.Mode) << c.Index;
}
