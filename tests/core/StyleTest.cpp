// The render styles: what each picks for pictures whose answer is known.
#include "convert/ArtSession.h"
#include "convert/Glyphs.h"
#include "output/AnsiWriter.h"
#include "output/OutputTypes.h"
#include "output/SvgWriter.h"
#include "tests/core/CoreSupport.h"

#include <QSet>
#include <QXmlStreamReader>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Samples of one cell (CellSamplesX x CellSamplesY), each 'a' or 'b' as a
// row-major picture string.
QImage CellSamples(const char* pattern, QColor a, QColor b) {
    // The pattern must hold at least CellSamples characters. Sample i lands at column i mod
    // CellSamplesX and row i div CellSamplesX.
    QImage image(tg::CellSamplesX, tg::CellSamplesY, QImage::Format_RGB888);
    for (int i = 0; i < tg::CellSamples; ++i)
        image.setPixelColor(i % tg::CellSamplesX, i / tg::CellSamplesX, pattern[i] == 'a' ? a : b);
    return image;
}

int Coverage(const QString& symbol, int sample) {
    const tg::ShapeTable& blocks = tg::BlockShapes();
    for (int g = 0; g < blocks.Count(); ++g)
        if (blocks.Symbols[g] == symbol)
            return qRound(blocks.Of(g)[sample] * 255);
    ADD_FAILURE() << "no block " << symbol.toStdString();
    return 0;
}

TEST(BlocksStyle, ReproducesHalvesQuadrantsAndEighthsExactly) {
    const QColor red(200, 30, 40), blue(20, 40, 180);
    const char* patterns[] = {
        "aaaaaaaaaaaaaaaabbbbbbbbbbbbbbbb", // upper half
        "aabbaabbaabbaabbaabbaabbaabbaabb", // left half
        "aabbaabbaabbaabbbbbbbbbbbbbbbbbb", // upper left quadrant
        "aabbaabbaabbaabbbbaabbaabbaabbaa", // diagonal quadrants
        "bbbbbbbbbbbbbbbbbbbbaaaaaaaaaaaa", // lower three eighths
        "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", // one colour
    };
    // Each pattern uses only two colours, so some block with a fitting foreground and background
    // must reproduce every sample.
    for (const char* pattern : patterns) {
        SCOPED_TRACE(pattern);
        tg::StyleInput input;
        input.Samples = CellSamples(pattern, red, blue);
        // A single cell's worth of samples must come back as exactly one cell, one character wide,
        // forming one line.
        const tg::ArtText art = tg::RenderBlocks(input);
        ASSERT_EQ(art.Cells.size(), 1u);
        ASSERT_EQ(art.CellChars, 1);
        const QString symbol = art.CellText(art.Cells[0]);
        EXPECT_EQ(art.Lines, QStringList{symbol});
        const QColor fg = art.Fg.pixelColor(0, 0), bg = art.Bg.pixelColor(0, 0);
        for (int i = 0; i < tg::CellSamples; ++i) {
            const int c = Coverage(symbol, i);
            const QColor want = pattern[i] == 'a' ? red : blue;
            // Each sample is rebuilt by blending background and foreground by the chosen block's
            // coverage. It must land within 1 of the original red and blue channels; a wrongly
            // shaped block would miss by tens.
            EXPECT_NEAR((bg.red() * (255 - c) + fg.red() * c) / 255.0, want.red(), 1.0) << i;
            EXPECT_NEAR((bg.blue() * (255 - c) + fg.blue() * c) / 255.0, want.blue(), 1.0) << i;
        }
    }
}

// A cell whose samples are a sextant's own coverage between two colours is
// that sextant; the style uses sextants only where some font draws them.
TEST(BlocksStyle, FitsSextantsWhereAFontDrawsThem) {
    // The table built with true is the one searched for the sextant code points below; the
    // assertion on the search requires it to hold them.
    const tg::ShapeTable& table = tg::BlockShapes(true);
    const QColor fg(230, 200, 40), bg(30, 60, 120);
    // Six code points of the sextant range, from its first entry upward.
    for (const char32_t code : {U'\U0001FB00', U'\U0001FB13', U'\U0001FB14', U'\U0001FB27',
                                U'\U0001FB28', U'\U0001FB3B'}) {
        SCOPED_TRACE(testing::Message() << std::hex << uint(code));
        const QString symbol = QString::fromUcs4(&code, 1);
        const auto found = std::find(table.Symbols.begin(), table.Symbols.end(), symbol);
        ASSERT_NE(found, table.Symbols.end());
        const float* coverage = table.Of(int(found - table.Symbols.begin()));
        QImage samples(tg::CellSamplesX, tg::CellSamplesY, QImage::Format_RGB888);
        for (int i = 0; i < tg::CellSamples; ++i) {
            const float c = coverage[i];
            // Each sample is the background moved toward the foreground by the sextant's coverage,
            // so a coverage of 1 gives the foreground exactly and 0 gives the background.
            samples.setPixelColor(i % tg::CellSamplesX, i / tg::CellSamplesX,
                                  QColor(qRound(bg.red() + (fg.red() - bg.red()) * c),
                                         qRound(bg.green() + (fg.green() - bg.green()) * c),
                                         qRound(bg.blue() + (fg.blue() - bg.blue()) * c)));
        }
        tg::StyleInput input;
        input.Samples = samples;
        // Fitting straight against the table involves no font, so the sextant must be found
        // whatever fonts are installed.
        const tg::ArtText art = tg::FitCells(input, table);
        ASSERT_EQ(art.Cells.size(), 1u);
        // The sextant in its colours, or its complement in theirs swapped.
        const QString chosen = art.CellText(art.Cells[0]);
        const bool same = chosen == symbol;
        // The complement drawn with swapped colours shows the same pixels, so either answer
        // passes, as long as it is itself a character at or above U+1FB00.
        EXPECT_TRUE(same || chosen.toUcs4().front() >= 0x1FB00) << chosen.toStdString();
        EXPECT_EQ(art.Fg.pixelColor(0, 0), same ? fg : bg);
        EXPECT_EQ(art.Bg.pixelColor(0, 0), same ? bg : fg);
        // Through the style: sextants only where the font or a fallback has them.
        tg::GlyphCache glyphs(QFont(QStringLiteral("DejaVu Sans Mono"), 10));
        input.Glyphs = &glyphs;
        const tg::ArtText blocks = tg::RenderBlocks(input);
        const QString drawn = blocks.CellText(blocks.Cells[0]);
        // Through the style, a sextant may be chosen exactly when the glyph cache draws the
        // sextant characters; otherwise the cell must fall back to a character outside that range.
        EXPECT_EQ(drawn.toUcs4().front() >= 0x1FB00, glyphs.Draws(tg::SextantCharacters()));
        // Whatever the style picks must be drawable by the font or one of its fallbacks.
        EXPECT_TRUE(glyphs.Draws(drawn)) << drawn.toStdString();
    }
}

// The font's own glyphs, then the system's fonts it falls back to.
TEST(Glyphs, UndrawnNamesOnlyWhatNoFontHas) {
    tg::GlyphCache glyphs(QFont(QStringLiteral("Liberation Mono"), 10));
    // Not in Liberation Mono itself.
    const QString braille = QString::fromUcs4(U"\u2801\u28FF");
    // Undrawn returns only the characters that neither the font nor any fallback draws. Braille
    // and the quadrant block come from fallbacks here, so nothing is left.
    EXPECT_EQ(glyphs.Undrawn(QStringLiteral("A") + braille + QString::fromUcs4(U"\u2596")), "");
    // Unassigned code points: no font has them.
    const QString none = QString::fromUcs4(U"\u0378\u0379\U000F0000");
    // The unassigned code points are returned in their order, with the drawable "x" and braille
    // around them dropped.
    EXPECT_EQ(glyphs.Undrawn(QStringLiteral("x") + none + braille), none);
    EXPECT_EQ(glyphs.Undrawn(none), none); // and so when asked again
    // Consecutive code points merge into one range, and the input order is kept even when it is
    // not ascending: U+0378 and U+0379 join, U+F0000 stands alone, and U+0041 comes last although
    // it is smallest.
    EXPECT_EQ(tg::CodePointRanges(none + QStringLiteral("A")), "U+0378-U+0379, U+F0000, U+0041");
}

TEST(BrailleStyle, SetsTheDotsThatStandOutFromTheBackground) {
    // Dots in columns of 2 x 2 samples: dot (c, r) is samples 2c..2c+1 of
    // rows 2r..2r+1.
    const struct {
        std::vector<std::pair<int, int>> Dots;
        char32_t Code;
    } cases[] = {
        {{}, 0x2800},
        {{{0, 0}}, 0x2801},
        {{{1, 3}}, 0x2880},
        {{{0, 1}, {1, 2}}, 0x2822},
        {{{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}, {0, 3}, {1, 3}}, 0x28FF},
    };
    // Each case runs without cell backgrounds and then with them; the expected dots change only
    // for the full cell.
    for (const bool cellBack : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << std::hex << uint(c.Code) << " back " << cellBack);
            QImage samples = Solid(tg::CellSamplesX, tg::CellSamplesY, Qt::white);
            for (const auto& [col, row] : c.Dots)
                for (int i = 0; i < 4; ++i)
                    samples.setPixelColor(2 * col + i % 2, 2 * row + i / 2, QColor(0, 0, 90));
            tg::StyleInput input;
            input.Samples = samples;
            input.Options.CellBack = cellBack;
            // With cell backgrounds the darker dots are set under invert.
            input.Options.Invert = cellBack;
            const tg::ArtText art = tg::RenderBraille(input);
            ASSERT_EQ(art.Cells.size(), 1u);
            // An even cell is its background alone.
            const char32_t code = cellBack && c.Code == 0x28FF ? 0x2800 : c.Code;
            EXPECT_EQ(art.CellText(art.Cells[0]), QString::fromUcs4(&code, 1));
            if (code != 0x2800) {
                // The foreground is only checked when some dot is set; an empty pattern shows no
                // foreground.
                EXPECT_EQ(art.Fg.pixelColor(0, 0), QColor(0, 0, 90));
            }
            // A background image exists exactly when cell backgrounds are asked for.
            EXPECT_EQ(art.Bg.isNull(), !cellBack);
        }
    }
}

TEST(ShapesStyle, FindsTheGlyphsThatDrewThePicture) {
    // A picture drawn from known cells in the font is read back as the same
    // cells with their colours.
    const QFont font(QStringLiteral("DejaVu Sans Mono"), 18);
    tg::GlyphCache glyphs(font);
    const QString symbols = QStringLiteral(" X-|o#/");
    tg::ArtText drawn;
    drawn.CellChars = 1;
    const int width = 12, height = 2;
    drawn.Width = width;
    drawn.Height = height;
    drawn.Fg = QImage(width, height, QImage::Format_RGB888);
    drawn.Bg = QImage(width, height, QImage::Format_RGB888);
    // The second row runs the first row's symbols in reverse, so each symbol is met at different
    // columns and with different colours.
    const QStringList rows = {QStringLiteral("X-|o#/ X-|o#"), QStringLiteral("/#o|-X /#o|-")};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            tg::ArtCell cell;
            cell = {rows[y][x].unicode(), 0, 1};
            drawn.Cells.push_back(cell);
            // Foreground colours change by column and row, and backgrounds by column. A cell
            // matched to the wrong place would show up in the colour checks.
            drawn.Fg.setPixelColor(x, y, QColor(20 + 15 * x, 200 - 50 * y, 60));
            drawn.Bg.setPixelColor(x, y, QColor(250, 250 - 5 * x, 230));
        }
    // The picture is the art itself, drawn with this font over white at the grid's cell size, so
    // the style reads back pixels it could have drawn.
    const tg::CellGrid grid = tg::GridOf(drawn, glyphs, 18);
    QImage bitmap(tg::ArtExtent(drawn, grid, glyphs), QImage::Format_RGB32);
    tg::DrawArt(bitmap, QImage(), drawn, glyphs, grid, Qt::white);

    tg::ArtSession session;
    session.SetFont(font);
    session.SetStyle(*tg::ArtStyleNamed(QStringLiteral("shapes")));
    tg::SymbolChoice choice;
    choice.PresetText = symbols;
    session.SetSymbols(choice);
    // The picture is asked for at 12 cells across. The session must derive 2 rows from the
    // bitmap's proportions and the font's cell shape for the rows to match.
    session.TakePicture(bitmap, QSize(), width);
    ASSERT_EQ(session.CellSize(), QSize(width, height));
    const tg::ArtText art = session.Render();
    EXPECT_EQ(art.Lines, rows);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Thin glyphs cover too few pixels to tell their colour well.
            if (!QStringLiteral("X#o").contains(rows[y][x]))
                continue;
            const QColor fg = art.Fg.pixelColor(x, y), want = drawn.Fg.pixelColor(x, y);
            // A tolerance of 40 a channel allows for anti-aliased edges mixing the background into
            // the measured foreground.
            EXPECT_NEAR(fg.red(), want.red(), 40) << x << "," << y;
            EXPECT_NEAR(fg.green(), want.green(), 40) << x << "," << y;
        }
}

TEST(ShapesStyle, LeavesOutSymbolsTheFontLacksAndMeasuresEachOnce) {
    tg::GlyphCache glyphs(QFont(QStringLiteral("DejaVu Sans Mono"), 10));
    const tg::ShapeTable table =
        tg::MeasureShapes(glyphs, QString::fromUcs4(U"aab\U000F0000 \u2580"));
    ASSERT_EQ(table.Count(), 4);
    EXPECT_EQ(table.Symbols[0], "a");
    EXPECT_EQ(table.Symbols[2], " ");
    EXPECT_EQ(table.Symbols[3], QString::fromUcs4(U"\u2580"));
    float ink = 0;
    for (int i = 0; i < tg::CellSamples; ++i) {
        // The space has no ink in any sample.
        EXPECT_EQ(table.Of(2)[i], 0.0f);
        ink += table.Of(3)[i];
    }
    // The upper half block fills the upper half, to a pixel row.
    EXPECT_NEAR(ink / tg::CellSamples, 0.5f, 0.04f);
    // The top-left sample is fully inked and the bottom-right one is empty, so the table's samples
    // run from the top of the cell downward.
    EXPECT_EQ(table.Of(3)[0], 1.0f);
    EXPECT_EQ(table.Of(3)[tg::CellSamples - 1], 0.0f);
}

TEST(ClassicStyle, DefaultIsTheBrightnessPickAndOptionsChangeOnlyWhatTheyName) {
    const QImage ramp = Ramp(32, 8);
    const QString symbols = tg::PresetSymbolSets()[0];
    tg::ArtSession session;
    // A fresh session renders in its default style with default options.
    session.TakePicture(ramp, QSize(), 32);
    const tg::ArtText plain = session.Render();
    // The default must give the same lines as converting directly with the first preset symbol
    // set.
    const tg::ArtText direct = tg::RenderArtText(ramp, symbols, false);
    EXPECT_EQ(plain.Lines, direct.Lines);
    // The plain default carries no colour image.
    EXPECT_TRUE(plain.Fg.isNull());

    tg::StyleOptions invert;
    invert.Invert = true;
    session.SetStyleOptions(invert);
    const tg::ArtText inverted = session.Render();
    // Black takes the lightest symbol, white the darkest.
    EXPECT_EQ(inverted.Lines[0].left(2), QString(2, symbols.back()));
    EXPECT_EQ(inverted.Lines[7].right(2), QString(2, symbols.front()));
    // With invert, the foreground colours are the working image itself.
    EXPECT_EQ(inverted.Fg, session.WorkImage());

    tg::StyleOptions gray;
    gray.Grayscale = true;
    session.SetStyleOptions(gray);
    const tg::ArtText grayed = session.Render();
    // Grayscale changes only the colours, so the chosen symbols stay those of the plain render.
    EXPECT_EQ(grayed.Lines, direct.Lines);
    session.TakePicture(Solid(10, 10, QColor(255, 0, 0)), QSize(), 10);
    // A pure red picture turns to a gray of 77 in every channel, not the plain average of 85, so
    // the gray weights red below one third.
    EXPECT_EQ(session.Render().Fg.pixelColor(0, 0), QColor(77, 77, 77));

    // Ordered dithering spreads a flat gray between two neighbouring bands.
    tg::StyleOptions ordered;
    ordered.Dither = tg::DitherMode::Ordered;
    session.TakePicture(Solid(40, 40, QColor(100, 100, 100)), QSize(), 40);
    session.SetStyleOptions(ordered);
    const QString all = session.Render().Lines.join(QString());
    QSet<QChar> used(all.begin(), all.end());
    // A flat gray between two symbol bands must be spread over exactly two symbols, never one and
    // never three.
    EXPECT_EQ(used.size(), 2);
}

TEST(StyleWriters, AnsiCarriesCellBackgroundsAndSvgHoldsTheRowsAsText) {
    tg::ArtSession session;
    session.SetStyle(*tg::ArtStyleNamed(QStringLiteral("blocks")));
    QImage picture = Solid(40, 40, QColor(10, 20, 30));
    for (int y = 20; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            picture.setPixelColor(x, y, QColor(250, 240, 230));
    // The picture is dark above and light below, asked for at 10 cells across, so block cells have
    // two colours to fit.
    session.TakePicture(picture, QSize(), 10);
    const tg::ArtText art = session.Render();
    ASSERT_FALSE(art.Bg.isNull());
    const QByteArray ansi = tg::BuildAnsi(session.WorkImage(), art, std::nullopt);
    // The ANSI output must carry 24-bit background escapes for the cell backgrounds, and end each
    // row with a newline.
    EXPECT_TRUE(ansi.contains("\x1b[48;2;"));
    EXPECT_EQ(ansi.count('\n'), art.Height);
    // Each cell is written as a full block or a space, depending on how the cell's colours were
    // split between foreground and background.
    EXPECT_TRUE(ansi.contains(QString::fromUcs4(U"\u2588").toUtf8()) || ansi.contains(" "));

    tg::ArtDocument document;
    document.Work = session.WorkImage();
    document.Lines = art.Lines;
    // The document borrows the rendered art by pointer; art outlives it in this scope.
    document.Art = &art;
    // A title with "<" must be escaped in the SVG, or the XML reader below would stop with an
    // error.
    document.Title = QStringLiteral("a<b");
    QXmlStreamReader xml(tg::BuildSvg(document));
    QStringList rows;
    int rects = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        // Including child elements joins any spans inside a text element, so each text element
        // counts as one whole row.
        if (xml.isStartElement() && xml.name() == QLatin1String("text"))
            rows << xml.readElementText(QXmlStreamReader::IncludeChildElements);
        if (xml.isStartElement() && xml.name() == QLatin1String("rect"))
            ++rects;
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(rows, art.Lines);
    // The SVG must hold more rectangles than rows, since cell backgrounds are drawn as rectangles.
    EXPECT_GT(rects, art.Height);

    // A character beyond the first plane is one cell and four bytes.
    tg::ArtText wide = art;
    // U+1FB00 lies beyond the first plane. It must be written as a single cell in its four-byte
    // UTF-8 form, not as two surrogate halves.
    wide.Cells[0] = {U'\U0001FB00', 0, 1};
    EXPECT_TRUE(
        tg::BuildAnsi(session.WorkImage(), wide, std::nullopt).contains("\xF0\x9F\xAC\x80"));
}

} // namespace
