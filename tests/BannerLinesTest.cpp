// tessaglyph-banner on text of several lines: stacking, alignment, wrapping,
// trimming, the output types and the bounds, run as the real program.
#include "tests/TestSupport.h"

#include "banner/Banner.h"
#include "common/TextCodec.h"

#include <QFontMetrics>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

const QString Banner = QStringLiteral(TESSAGLYPH_BINARY_DIR "/tessaglyph-banner");

// Runs the banner program with the given arguments and feeds input to its standard input. It then
// closes that channel, so a read of "-" reaches end of file instead of waiting. If the program
// does not finish within 120 seconds, the returned run keeps the values ConverterRun starts with
// and neither stream is read. Status is set only on a normal exit, so a crash leaves it unchanged
// too.
ConverterRun Draw(const QStringList& arguments, const QByteArray& input = QByteArray()) {
    QProcess process;
    process.start(Banner, arguments);
    process.write(input);
    process.closeWriteChannel();
    ConverterRun run;
    if (!process.waitForFinished(120000))
        return run;
    if (process.exitStatus() == QProcess::NormalExit)
        run.Status = process.exitCode();
    run.Out = process.readAllStandardOutput();
    run.Err = process.readAllStandardError();
    return run;
}

// The rows of a run's bare output (CR LF line ends).
QStringList Rows(const ConverterRun& run) {
    EXPECT_EQ(run.Status, 0) << run.Err.toStdString();
    // Every row ends in CR LF, so the split leaves one empty piece after the last row, which is
    // checked and dropped below; for example "ab\r\ncd\r\n" splits to "ab", "cd", "".
    QStringList rows = tg::DecodeText(run.Out).Text.split(QStringLiteral("\r\n"));
    EXPECT_TRUE(rows.back().isEmpty());
    rows.removeLast();
    return rows;
}

// Trimming first means a row of spaces of any length counts as blank, and so does an empty row.
bool Blank(const QString& row) {
    return row.trimmed().isEmpty();
}

// Used to check that an empty text line adds only blank rows.
qsizetype BlankRows(const QStringList& rows) {
    return std::count_if(rows.begin(), rows.end(), Blank);
}

// The line spacing of the banner's default font in pixels.
int LineSpacing() {
    // Taken from the same font the banner draws with, so the expected gaps follow the font rather
    // than a fixed number.
    return QFontMetrics(tg::BannerPixelFont(tg::DefaultRenderingFont())).lineSpacing();
}

TEST(BannerLines, LinesFromBreaksArgumentsOrStandardInputStackTheSame) {
    const QStringList hi = Rows(Draw({QStringLiteral("Hi")}));
    const QStringList yo = Rows(Draw({QStringLiteral("yo")}));
    const QStringList two = Rows(Draw({QStringLiteral("Hi\nyo")}));
    // Two arguments, a CR LF break, standard input through "-" and an argument followed by "-"
    // must all stack exactly as "Hi\nyo" does. The final "\n" of the input adds no empty line.
    EXPECT_EQ(Rows(Draw({QStringLiteral("Hi"), QStringLiteral("yo")})), two);
    EXPECT_EQ(Rows(Draw({QStringLiteral("Hi\r\nyo")})), two);
    EXPECT_EQ(Rows(Draw({QStringLiteral("-")}, "Hi\nyo\n")), two);
    EXPECT_EQ(Rows(Draw({QStringLiteral("Hi"), QStringLiteral("-")}, "yo")), two);

    // The first line's rows, the blank rows of the line spacing, the second
    // line's rows, each as wide as the widest line.
    const qsizetype width = std::max(hi[0].size(), yo[0].size());
    // Stacking must add rows beyond the two lines' own rows; the gap is then held between 1 and
    // LineSpacing() - 1.
    ASSERT_GT(two.size(), hi.size() + yo.size());
    const qsizetype gap = two.size() - hi.size() - yo.size();
    EXPECT_GT(gap, 0);
    EXPECT_LT(gap, LineSpacing());
    // The narrower line's rows are padded with blanks on the right to the widest line's width, and
    // rows in the gap are only blank.
    for (qsizetype y = 0; y < two.size(); ++y) {
        SCOPED_TRACE(y);
        EXPECT_EQ(two[y].size(), width);
        if (y < hi.size())
            EXPECT_EQ(two[y], hi[y].leftJustified(width));
        else if (y < hi.size() + gap)
            EXPECT_TRUE(Blank(two[y]));
        else
            EXPECT_EQ(two[y], yo[y - hi.size() - gap].leftJustified(width));
    }
    // An empty line between adds one line spacing of blank rows.
    const QStringList spaced = Rows(Draw({QStringLiteral("Hi\n\nyo")}));
    // An empty line adds exactly LineSpacing() rows, all of them blank. For example, with a
    // spacing of 16 and 40 rows for "Hi\nyo", "Hi\n\nyo" must give 56 rows, 16 more of them blank.
    EXPECT_EQ(spaced.size(), two.size() + LineSpacing());
    EXPECT_EQ(BlankRows(spaced), BlankRows(two) + LineSpacing());
}

TEST(BannerLines, AlignWithinTheWidestLine) {
    const QStringList shortRows = Rows(Draw({QStringLiteral("I")}));
    // The width of "I" drawn alone; its rows are looked for at the bottom of each aligned banner.
    const qsizetype narrow = shortRows[0].size();
    // Each alignment is paired with the share of the free width that goes to the left of the
    // narrow line: none, half or all.
    for (const auto& [align, share] :
         {std::pair{"left", 0.0}, std::pair{"center", 0.5}, std::pair{"right", 1.0}}) {
        SCOPED_TRACE(align);
        const QStringList rows =
            Rows(Draw({QStringLiteral("WWW\nI"), QStringLiteral("--align"), QLatin1String(align)}));
        const qsizetype wide = rows[0].size();
        // Whole cells of background: (wide - narrow) / 2 cells to share.
        const qsizetype left = 2 * qsizetype(share * double((wide - narrow) / 2));
        // "I" is the second line, so its rows are the last shortRows.size() rows of the stack.
        const QStringList tail = rows.mid(rows.size() - shortRows.size());
        for (qsizetype y = 0; y < tail.size(); ++y) {
            EXPECT_TRUE(Blank(tail[y].left(left)));
            EXPECT_EQ(tail[y].mid(left, narrow), shortRows[y]);
            EXPECT_TRUE(Blank(tail[y].mid(left + narrow)));
        }
    }
    const ConverterRun bad =
        Draw({QStringLiteral("I"), QStringLiteral("--align"), QStringLiteral("middle")});
    // A bad value for an option is a usage error: status 2 and one exact line on standard error.
    EXPECT_EQ(bad.Status, 2);
    EXPECT_EQ(bad.Err, "tessaglyph-banner: --align: takes left, center or right, not 'middle'\n");
}

TEST(BannerLines, ColumnsWrapAtBlanksAndTrimDropsTheBackground) {
    const QString text = QStringLiteral("one two three four five six");
    const QStringList whole = Rows(Draw({text}));
    // With no --columns and output to a pipe, the text stays on one line over 200 characters wide,
    // so both column counts below force a wrap.
    ASSERT_GT(whole[0].size(), 200); // a pipe wraps nothing
    for (const int columns : {120, 60}) {
        SCOPED_TRACE(columns);
        const QStringList rows =
            Rows(Draw({text, QStringLiteral("--columns"), QString::number(columns)}));
        // Wrapped text stacks several lines, so it has more than twice the rows of the one-line
        // banner, and no row may pass the column count.
        EXPECT_GT(rows.size(), whole.size() * 2);
        for (const QString& row : rows)
            EXPECT_LE(row.size(), columns);
        // The words are cut at blanks: the first line is a few whole words,
        // drawn as they are drawn alone.
        const QStringList first = Rows(Draw(
            {QStringLiteral("one two"), QStringLiteral("--columns"), QString::number(columns)}));
        // Only the first three rows are compared, and trimmed, because the wrapped first line is
        // padded to the widest wrapped line while "one two" alone is not.
        for (qsizetype y = 0; y < 3; ++y)
            EXPECT_EQ(rows[y].trimmed(), first[y].trimmed());
    }
    // A word wider than the columns is cut between its characters.
    for (const QString& row : Rows(Draw(
             {QStringLiteral("abcdefghijkl"), QStringLiteral("--columns"), QStringLiteral("30")})))
        EXPECT_LE(row.size(), 30);

    // A dot as background makes the background visible, so the trimmed output can be rebuilt from
    // the untrimmed one.
    const QStringList spaced = Rows(Draw(
        {QStringLiteral("Hi\n\nthere"), QStringLiteral("--background-char"), QStringLiteral(".")}));
    const QStringList trimmed =
        Rows(Draw({QStringLiteral("Hi\n\nthere"), QStringLiteral("--background-char"),
                   QStringLiteral("."), QStringLiteral("--trim")}));
    // Each row loses its background on the right; the rows between the two
    // lines become one empty row, so the lines do not run into each other.
    QStringList expected;
    // Drop the background from the right in pairs of dots, then the trailing spaces. An empty row
    // is kept only right after a non-empty one, so empty rows at the top vanish and a run of them
    // between lines shrinks to one.
    for (QString row : spaced) {
        while (row.endsWith(QLatin1String("..")))
            row.chop(2);
        while (row.endsWith(' '))
            row.chop(1);
        if (!row.isEmpty() || (!expected.isEmpty() && !expected.back().isEmpty()))
            expected.append(row);
    }
    // Exactly one empty row must remain, the one between "Hi" and "there".
    ASSERT_EQ(expected.count(QString()), 1);
    EXPECT_EQ(trimmed, expected);
    EXPECT_LT(trimmed.size(), spaced.size());
}

TEST(BannerLines, TheTerminalsWidthIsTheDefault) {
    if (QStandardPaths::findExecutable(QStringLiteral("script")).isEmpty())
        GTEST_SKIP() << "script (bsdutils) is not installed";
    QProcess script;
    // script gives the banner a pseudo-terminal, and stty first sets it to 50 columns. -q keeps
    // script quiet, -e returns the command's exit code, -c names the command, and /dev/null
    // discards the typescript.
    script.start(QStringLiteral("script"),
                 {QStringLiteral("-qec"),
                  QStringLiteral("stty cols 50; '%1' 'one two three'").arg(Banner),
                  QStringLiteral("/dev/null")});
    ASSERT_TRUE(script.waitForFinished(60000));
    EXPECT_EQ(script.exitCode(), 0);
    // Output from a terminal has CR LF line ends, so the CRs are removed and empty lines skipped
    // before the widths are checked.
    const QStringList rows = QString::fromUtf8(script.readAllStandardOutput())
                                 .remove(QLatin1Char('\r'))
                                 .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The banner must actually have been drawn, in more than 20 rows, each no wider than the
    // terminal's 50 columns.
    ASSERT_GT(rows.size(), 20);
    for (const QString& row : rows)
        EXPECT_LE(row.size(), 50) << row.toStdString();
}

TEST(BannerLines, TypesFromTheOutputTable) {
    QTemporaryDir folder;
    // The plain output's rows are the reference every output type is compared with.
    const QStringList rows = Rows(Draw({QStringLiteral("Hi")}));

    // ansi: the rows in UTF-8 with LF, coloured only when asked.
    ConverterRun run = Draw({QStringLiteral("Hi"), QStringLiteral("-f"), QStringLiteral("ansi")});
    // Without a colour, ansi is the same rows as UTF-8, joined by LF with a final LF.
    EXPECT_EQ(run.Out, (rows.join('\n') + '\n').toUtf8());
    run = Draw({QStringLiteral("Hi"), QStringLiteral("-f"), QStringLiteral("ansi"),
                QStringLiteral("--gradient"), QStringLiteral("#FF0000:#0000FF")});
    ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
    // The final LF leaves one empty piece after the split, hence rows.size() + 1.
    const QList<QByteArray> lines = run.Out.split('\n');
    ASSERT_EQ(lines.size(), rows.size() + 1);
    // The gradient runs from top to bottom: the first row opens with the 24-bit foreground escape
    // for the first colour, the last row with the one for the second.
    EXPECT_TRUE(lines.front().startsWith("\x1b[38;2;255;0;0m")) << lines.front().data();
    EXPECT_TRUE(lines[rows.size() - 1].startsWith("\x1b[38;2;0;0;255m"));
    run = Draw({QStringLiteral("Hi"), QStringLiteral("-f"), QStringLiteral("ansi"),
                QStringLiteral("--color"), QStringLiteral("#00FF00")});
    // A single colour gives one escape per row, and stripping every SGR escape gives back the
    // plain rows.
    EXPECT_EQ(run.Out.count("\x1b[38;2;0;255;0m"), rows.size());
    EXPECT_EQ(QString::fromUtf8(run.Out).remove(QRegularExpression("\x1b\\[[0-9;]*m")),
              rows.join('\n') + '\n');

    // html: a page of the rows, each cell in its row's colour.
    run = Draw({QStringLiteral("Hi"), QStringLiteral("-o"), folder.filePath("hi.html"),
                QStringLiteral("--color"), QStringLiteral("#123456")});
    ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
    QFile html(folder.filePath("hi.html"));
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    // The title is built from the output file's name, here "hi".
    const QString page = QString::fromLatin1(html.readAll());
    EXPECT_TRUE(page.contains("<TITLE>ASCII Art - hi</TITLE>")) << page.left(300).toStdString();
    EXPECT_TRUE(page.contains("<font color=#123456>@ </font>"));
    // No cell falls back to black; every font tag carries the chosen colour.
    EXPECT_FALSE(page.contains("<font color=#000000>"));

    // png: the rows drawn as the Image page draws cells, 12.8 pixels a cell
    // in "Courier New" 8.
    run = Draw({QStringLiteral("Hi"), QStringLiteral("-f"), QStringLiteral("png"),
                QStringLiteral("--color"), QStringLiteral("#FF0000")});
    ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
    const QImage image = QImage::fromData(run.Out, "PNG");
    ASSERT_FALSE(image.isNull());
    // Each cell is two characters of a row and 12.8 pixels wide; each row is 12.8 pixels high,
    // both rounded up. For example, 40 characters and 20 rows give ceil(12.8 * 20) = 256 by 256
    // pixels.
    EXPECT_EQ(image.size(), QSize(int(std::ceil(12.8 * double(rows[0].size() / 2))),
                                  int(std::ceil(12.8 * double(rows.size())))));
    bool red = false;
    // The search stops at the first strongly red pixel: red above 200 and green below 60.
    for (int y = 0; y < image.height() && !red; ++y)
        for (int x = 0; x < image.width() && !red; ++x)
            red = image.pixelColor(x, y).red() > 200 && image.pixelColor(x, y).green() < 60;
    EXPECT_TRUE(red);

    // txt: the rows and the credit, as the Text page's TXT save writes them.
    run = Draw({QStringLiteral("Hi"), QStringLiteral("-f"), QStringLiteral("txt")});
    // txt is the rows joined by tg::LinesToBytes, followed by the credit block, with CR LF
    // throughout.
    EXPECT_EQ(run.Out,
              tg::LinesToBytes(rows) +
                  "\r\n\r\nCreated with Tessaglyph 1.72\r\nhttps://tessaglyph.org\r\n\r\n");

    const struct {
        QStringList Arguments;
        const char* Error;
    } bad[] = {
        {{QStringLiteral("-f"), QStringLiteral("jpg")},
         "-f: takes one of txt, rtf, ansi, html, png, not 'jpg'"},
        {{QStringLiteral("-o"), QStringLiteral("hi.gif")},
         "-o: a banner is written as txt, rtf, ansi, html, png, not as gif; give -f"},
        {{QStringLiteral("--color"), QStringLiteral("#FF0000")},
         "--color: colours only -f ansi, html and png"},
        {{QStringLiteral("-f"), QStringLiteral("html"), QStringLiteral("--color"),
          QStringLiteral("#FF0000"), QStringLiteral("--gradient"),
          QStringLiteral("#FF0000:#000000")},
         "--gradient: cannot go with the other of --color and --gradient"},
        {{QStringLiteral("-f"), QStringLiteral("ansi"), QStringLiteral("--gradient"),
          QStringLiteral("#FF0000")},
         "--gradient: takes two colours as #RRGGBB:#RRGGBB, not '#FF0000'"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.Error);
        // "Hi" is always given, so only the option is at fault. Each case must exit with 2, give
        // exactly its prefixed message and write nothing on standard output.
        run = Draw(QStringList{QStringLiteral("Hi")} + b.Arguments);
        EXPECT_EQ(run.Status, 2);
        EXPECT_EQ(run.Err, QByteArray("tessaglyph-banner: ") + b.Error + "\n");
        EXPECT_TRUE(run.Out.isEmpty());
    }
}

TEST(BannerLines, ControlCharactersAreRefusedButLineBreaksAndTabs) {
    const struct {
        QStringList Arguments;
        QByteArray Input;
        const char* Error;
    } cases[] = {
        {{QStringLiteral("hi"), QStringLiteral("--char"), QStringLiteral("\n")},
         {},
         "--char: holds the control character U+000A, which is refused"},
        {{QStringLiteral("hi"), QStringLiteral("--background-char"), QStringLiteral("\t")},
         {},
         "--background-char: holds the control character U+0009, which is refused"},
        {{QStringLiteral("hi\x1b]0;X\a")},
         {},
         "TEXT: holds the control character U+001B, which is refused"},
        {{QStringLiteral("-")},
         "hi\n\x1b[2J\n",
         "standard input: holds the control character U+001B, which is refused"},
    };
    // Each control character is refused with status 2 before any output. The message names where
    // it came from (the option, TEXT or standard input) and its code point.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Error);
        const ConverterRun run = Draw(c.Arguments, c.Input);
        EXPECT_EQ(run.Status, 2);
        EXPECT_TRUE(run.Out.isEmpty());
        EXPECT_EQ(run.Err, QByteArray("tessaglyph-banner: ") + c.Error + "\n");
    }
    // A tab is blanks to the next multiple of eight.
    EXPECT_EQ(Rows(Draw({QStringLiteral("a\tb")})), Rows(Draw({QStringLiteral("a       b")})));
}

TEST(BannerLines, HugeTextIsRefusedOrDrawnWithinTheBound) {
    // 100,000 characters on one line: refused before it is drawn.
    ConverterRun run = Draw({QStringLiteral("-")}, QByteArray(100'000, 'W'));
    EXPECT_EQ(run.Status, 1);
    EXPECT_TRUE(run.Out.isEmpty());
    EXPECT_TRUE(run.Err.startsWith("tessaglyph-banner: the banner would be ")) << run.Err.data();
    EXPECT_TRUE(run.Err.contains(" cells, more than 4000000;")) << run.Err.data();
    EXPECT_EQ(run.Err.count('\n'), 1);

    // 10,000 short lines: drawn, one line spacing apart.
    QByteArray lines;
    for (int i = 0; i < 10'000; ++i)
        lines += "x\n";
    run = Draw({QStringLiteral("-"), QStringLiteral("--trim")}, lines);
    ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
    const QStringList one = Rows(Draw({QStringLiteral("x"), QStringLiteral("--trim")}));
    // Each of the 10,000 lines gives one.size() rows, and --trim leaves one empty row between
    // neighbouring lines, 9,999 in all. For example, if "x" trims to 7 rows, that is 70,000 +
    // 9,999 = 79,999 line ends.
    EXPECT_EQ(run.Out.count("\r\n"), 10'000 * one.size() + 9'999);
}

} // namespace
