/*
 * Runs the banner command line. The option table fills an Options record, the TEXT arguments
 * become lines, and a BannerSession set to the chosen font and mode lays them out as rows that are
 * written in the requested output type. RunBanner checks the options against each other (one
 * standard-input TEXT, not both colour options, colours only for ansi, html and png) before it
 * reads any input. The overload that takes raw bytes decodes the arguments with a throwaway table
 * and hands them to the string overload. Usage errors exit with ExitUsage and other exceptions
 * with ExitFailed; output goes to a file written atomically or straight to the given stream.
 */
#include "cli/BannerCommand.h"

#include "banner/Banner.h"
#include "banner/BannerLayout.h"
#include "cli/CommandLine.h"
#include "cli/CommandText.h"
#include "common/AppError.h"
#include "common/SafeFile.h"
#include "common/TextCodec.h"
#include "convert/Geometry.h"
#include "output/OutputTypes.h"
#include "output/RtfWriter.h"

#include <QColor>
#include <QFileInfo>
#include <QFontInfo>
#include <cmath>
#include <optional>

namespace tg {

namespace {

using namespace cli;

const QString Program = QStringLiteral("tessaglyph-banner");
// The types a banner is written as, from the table of output types.
const QStringList BannerTypes = {QStringLiteral("txt"), QStringLiteral("rtf"),
                                 QStringLiteral("ansi"), QStringLiteral("html"),
                                 QStringLiteral("png")};
// The most text read from standard input.
constexpr qint64 MaxInputBytes = qint64(16) << 20;
// The largest png drawn, in pixels (1 GiB at 32 bits).
constexpr qint64 MaxImagePixels = qint64(1) << 28;
// Tabs stop every this many characters.
constexpr int TabWidth = 8;

struct Options {
    QStringList Texts; // the TEXT arguments in order; "-" for standard input
    QString Family;
    int Size = 8;
    bool Bold = false;
    bool Italic = false;
    BannerMode Mode = BannerMode::OneChar;
    QString Letter = QStringLiteral("@");
    QString Background = QStringLiteral(" ");
    const OutputType* Format = nullptr; // null: by the name of Output, else the bare rows
    QString Output;
    // Align and Trim come from the options; Columns is chosen later in RunBanner and not stored
    // here.
    BannerLayoutOptions Layout;
    // Empty means --columns was not given; RunBanner then uses the terminal's width when writing
    // to standard output, and 0 when writing a file.
    std::optional<int> Columns;
    std::optional<QColor> Color;
    std::optional<std::pair<QColor, QColor>> Gradient;
    QString ColorOption;                  // the option that gave the colour
    std::optional<TextEncoding> Encoding; // --encoding of the rows and txt
    bool OutputIsTerminal = false;        // standard output is a terminal
};

// One character as the user sees it (a base with its combining marks), or
// none.
QString OneCharacter(const QString& name, const QString& text) {
    // Counts user-perceived characters, so a letter followed by combining marks is accepted as
    // one; an empty value passes this check and goes on to CheckedText.
    if (UserCharacters(text).size() > 1)
        throw UsageError(name, QStringLiteral("takes one character, not '%1'").arg(text));
    return CheckedText(name, text);
}

const OutputType* BannerType(const QString& name, const QString& value) {
    const OutputType* type = OutputTypeNamed(value);
    // The value must name a known output type and also be one of BannerTypes; any other type the
    // table knows is refused with the same message.
    if (type == nullptr || !BannerTypes.contains(QString::fromLatin1(type->Name)))
        throw UsageError(name, QStringLiteral("takes one of %1, not '%2'")
                                   .arg(BannerTypes.join(QStringLiteral(", ")), value));
    return type;
}

// The handlers capture options, help and version by reference, so those must outlive the returned
// table while it parses; each handler throws UsageError on a bad value.
CommandLine MakeOptionTable(Options& options, bool& help, bool& version) {
    CommandLine line(Program);
    line.Positional = [&options](const QString& text) { options.Texts.append(text); };
    line.Add({"--font"}, "FAMILY",
             "any installed font family (default: \"Courier New\"); one\n"
             "that is missing falls back, and the one used is named on\n"
             "standard error",
             [&options](const QString& name, const QString& value) {
                 options.Family = CheckedText(name, value);
                 if (options.Family.trimmed().isEmpty())
                     throw UsageError(name, QStringLiteral("needs a family name"));
             })
        .Add({"--size"}, "POINTS", "size in points at 96 dpi, 1 to 1000 (default 8)",
             [&options](const QString& name, const QString& value) {
                 options.Size = ParseRanged(name, value, 1, 1000);
             })
        .Add({"--bold"}, QString(), "the font's bold style",
             [&options](const QString&, const QString&) { options.Bold = true; })
        .Add({"--italic"}, QString(), "the font's italic style",
             [&options](const QString&, const QString&) { options.Italic = true; })
        .Add({"--mode"}, "one|row|col|random",
             "one: the character of --char; row: a character per pixel\n"
             "row (\"=\", \">\", ...); col: a character per pixel column\n"
             "(\"A\", \"B\", ...); random: characters drawn at random, the\n"
             "same on every run (default: one)",
             [&options](const QString& name, const QString& value) {
                 const QStringList names = {QStringLiteral("one"), QStringLiteral("row"),
                                            QStringLiteral("col"), QStringLiteral("random")};
                 const qsizetype index = names.indexOf(value);
                 if (index < 0)
                     throw UsageError(
                         name,
                         QStringLiteral("takes one, row, col or random, not '%1'").arg(value));
                 // The position in names, 0 to 3, is what BannerModeAt receives, so reordering
                 // names changes which mode each word selects.
                 options.Mode = BannerModeAt(int(index));
             })
        .Add({"--char"}, "C", "the letter character of mode one (default \"@\")",
             [&options](const QString& name, const QString& value) {
                 options.Letter = OneCharacter(name, value);
             })
        .Add({"--background-char"}, "C", "the background character (default: a blank)",
             [&options](const QString& name, const QString& value) {
                 options.Background = OneCharacter(name, value);
             })
        .Add({"--align"}, "left|center|right",
             "where lines stand within the widest (default: left)",
             [&options](const QString& name, const QString& value) {
                 if (value == QLatin1String("left"))
                     options.Layout.Align = BannerAlign::Left;
                 else if (value == QLatin1String("center"))
                     options.Layout.Align = BannerAlign::Center;
                 else if (value == QLatin1String("right"))
                     options.Layout.Align = BannerAlign::Right;
                 else
                     throw UsageError(
                         name, QStringLiteral("takes left, center or right, not '%1'").arg(value));
             })
        .Add({"--columns"}, "N",
             "wrap the text at its blanks so that no row is wider than N\n"
             "characters; 0 wraps nothing (default: the terminal's width\n"
             "on a terminal, else 0)",
             [&options](const QString& name, const QString& value) {
                 // Any value from 0 to 1,000,000 is kept, so an explicit 0 (no wrapping) differs
                 // from leaving --columns unset.
                 options.Columns = ParseRanged(name, value, 0, 1'000'000);
             })
        .Add({"--trim"}, QString(),
             "drop the background right of the last letter of every row,\n"
             "the blanks that end a row, and the rows without a letter;\n"
             "two lines stay one empty row apart",
             [&options](const QString&, const QString&) { options.Layout.Trim = true; })
        .Add({"-f", "--format"}, BannerTypes.join(QLatin1Char('|')),
             "txt: the rows and the credit, as the Text page saves them;\n"
             "rtf: rich text, as the Text page saves it; ansi: the rows\n"
             "for a terminal (UTF-8, LF line ends); html: a page of the\n"
             "rows; png: the rows drawn in \"Courier New\" 8 as the Image\n"
             "page draws its cells (default: by the extension of -o, else\n"
             "the bare rows with CR LF line ends)",
             [&options](const QString& name, const QString& value) {
                 options.Format = BannerType(name, value);
             })
        .Add({"--color"}, "#RRGGBB", "the colour of the letters in ansi, html and png",
             [&options](const QString& name, const QString& value) {
                 options.Color = ParseHexColor(name, value);
                 options.ColorOption = name;
             })
        .Add({"--gradient"}, "#RRGGBB:#RRGGBB",
             "the colours of the first and the last row in ansi, html\n"
             "and png, the rows between blended",
             [&options](const QString& name, const QString& value) {
                 // The value is split at its first colon; anything after a second colon stays in
                 // the last colour's text for ParseHexColor to judge.
                 const qsizetype colon = value.indexOf(QLatin1Char(':'));
                 if (colon < 0)
                     throw UsageError(
                         name, QStringLiteral("takes two colours as #RRGGBB:#RRGGBB, not '%1'")
                                   .arg(value));
                 options.Gradient = {ParseHexColor(name, value.left(colon)),
                                     ParseHexColor(name, value.mid(colon + 1))};
                 // --color and --gradient both record themselves here; RunBanner refuses the pair
                 // later and names whichever came last.
                 options.ColorOption = name;
             })
        .Add({"--encoding"}, "utf-8|windows-1252", EncodingHelp(),
             [&options](const QString& name, const QString& value) {
                 options.Encoding = ParseEncoding(name, value);
             })
        .Add({"-o", "--output"}, "FILE", "write to FILE instead of standard output",
             [&options](const QString& name, const QString& value) {
                 if (value.isEmpty())
                     throw UsageError(name, QStringLiteral("needs a file name"));
                 options.Output = value;
             })
        .AddHelpAndVersion(help, version);
    return line;
}

QString Usage(const CommandLine& line) {
    // Any %1 inside the option help would also be replaced by MaxBannerCells, because the arg call
    // runs on the joined text.
    return QStringLiteral(
               "Usage: tessaglyph-banner TEXT... [OPTION]...\n"
               "Draws TEXT in big letters made of characters, as the Text page does: every\n"
               "pixel of the drawn text becomes two characters, rows without ink are left out.\n"
               "Each TEXT is a line, and so is each part of one between line breaks; a TEXT of\n"
               "\"-\" reads lines from standard input (UTF-8, or Windows-1252 where it is no\n"
               "UTF-8). Arguments are UTF-8; the text and the characters may be any\n"
               "characters, letters the font lacks drawn in an installed font that has them.\n"
               "The lines are stacked at the font's line spacing, the space between\n"
               "them in blank rows. Tabs become blanks up to the next multiple of 8.\n"
               "\n"
               "Options:\n") +
           line.OptionHelp() +
           QStringLiteral(
               "  --                      ends the options: a TEXT that starts with \"-\" "
               "follows\n"
               "\n"
               "Control characters (U+0000 to U+001F, U+007F to U+009F) are refused in the\n"
               "text, --char, --background-char and --font, but for the line breaks and tabs\n"
               "of the text, as the Text page's boxes do not take them.\n"
               "\n"
               "A banner of more than %1 cells (the pixels of the drawn lines, two characters\n"
               "each) is refused before it is drawn.\n"
               "\n"
               "Exit status:\n"
               "  0  the banner was written\n"
               "  1  it could not be drawn or written\n"
               "  2  the command line is wrong; nothing was done\n")
               .arg(MaxBannerCells);
}

// The lines of one TEXT: split at its line breaks, tabs expanded; any other
// control character is refused.
QStringList TextLines(const QString& name, const QString& text) {
    QStringList lines = SplitBannerLines(text);
    for (QString& line : lines) {
        QString expanded;
        for (const QChar ch : line) {
            // Columns are counted in UTF-16 units of the text expanded so far: after "ab" a tab
            // adds 8 - 2 % 8 = 6 blanks to reach column 8, and at column 8 it adds a full 8.
            if (ch == QLatin1Char('\t'))
                expanded += QString(TabWidth - expanded.size() % TabWidth, QLatin1Char(' '));
            else
                expanded += ch;
        }
        // The check runs after expansion, so tabs never reach CheckedText, while any other control
        // character still makes it throw.
        line = CheckedText(name, expanded);
    }
    return lines;
}

QStringList Lines(const Options& options) {
    QStringList lines;
    for (const QString& text : options.Texts) {
        if (text == QLatin1String("-")) {
            // Standard input is read up to MaxInputBytes and decoded by DecodeText; then only one
            // final break is dropped, so "a\r\n" gives "a" but "a\n\n" keeps an empty last line.
            QString input = DecodeText(ReadStandardInput(MaxInputBytes)).Text;
            // The line break that ends a file ends its last line.
            if (input.endsWith(QLatin1Char('\n')) || input.endsWith(QLatin1Char('\r')))
                input.chop(input.endsWith(QLatin1String("\r\n")) ? 2 : 1);
            lines.append(TextLines(QStringLiteral("standard input"), input));
        } else {
            lines.append(TextLines(QStringLiteral("TEXT"), text));
        }
    }
    return lines;
}

// The type: -f, else the extension of -o among the banner's types; null for
// the bare rows.
const OutputType* TypeOf(const Options& options) {
    // An explicit -f wins, and without -o there is no name to judge, so Format, null or not, is
    // returned as it is.
    if (options.Format != nullptr || options.Output.isEmpty())
        return options.Format;
    // An extension the table does not know gives null, so the bare rows go to that file; a known
    // type outside BannerTypes is refused.
    const OutputType* type = OutputTypeForPath(options.Output);
    if (type != nullptr && !BannerTypes.contains(QString::fromLatin1(type->Name)))
        throw UsageError(
            QStringLiteral("-o"),
            QStringLiteral("a banner is written as %1, not as %2; give -f")
                .arg(BannerTypes.join(QStringLiteral(", ")), QString::fromLatin1(type->Name)));
    return type;
}

// The colour of row y of height rows.
QColor RowColor(const Options& options, qsizetype y, qsizetype height) {
    if (options.Gradient) {
        const auto [first, last] = *options.Gradient;
        // t runs from 0 on the first row to 1 on the last, and a single row takes the first
        // colour; for 5 rows from #000000 to #FF0000, row 2 has t = 0.5 and a red of lround(127.5)
        // = 128.
        const double t = height > 1 ? double(y) / double(height - 1) : 0.0;
        const auto blend = [t](int a, int b) { return int(std::lround(a + (b - a) * t)); };
        return QColor(blend(first.red(), last.red()), blend(first.green(), last.green()),
                      blend(first.blue(), last.blue()));
    }
    // Without either colour option the letters are black.
    return options.Color.value_or(QColor(Qt::black));
}

// The rows as a document of the output table: a cell is two characters of a
// row, in the colour of its row.
QByteArray ColouredDocument(const Options& options, const OutputType& type, const QStringList& rows,
                            const QString& title) {
    ArtText art;
    // The rows' characters as the user sees them: a letter with its marks,
    // or a character of two UTF-16 units, is one.
    std::vector<QStringList> characters;
    characters.reserve(size_t(rows.size()));
    qsizetype widest = 0;
    for (const QString& row : rows) {
        characters.push_back(UserCharacters(row));
        widest = std::max(widest, characters.back().size());
    }
    // Each cell holds two characters, so the widest row is rounded up: 7 characters make 4 cells,
    // the last of them holding one character.
    art.Width = int((widest + 1) / 2);
    art.Height = int(rows.size());
    art.Lines = rows;
    const QFont font = BannerBoxFont();
    // Only image types are sized up front: the cell pitch at the font's point size, rounded up on
    // each side, limits the pixel count before anything is drawn.
    if (type.Image) {
        const double pitch = CellPitch(FontPoints(font));
        const qint64 pixels =
            qint64(std::ceil(pitch * art.Width)) * qint64(std::ceil(pitch * art.Height));
        if (pixels > MaxImagePixels)
            throw AppError(QStringLiteral("the image would be %1 x %2 cells, more than %3 "
                                          "million pixels; give less text or a smaller --size")
                               .arg(art.Width)
                               .arg(art.Height)
                               .arg(MaxImagePixels / 1000000));
    }
    art.Cells.resize(size_t(art.Width) * size_t(art.Height));
    // The image is at least 1 x 1 so that an empty banner still gets an image; Work is then left
    // empty further on.
    QImage work(std::max(1, art.Width), std::max(1, art.Height), QImage::Format_RGB888);
    if (work.isNull())
        throw AppError(QStringLiteral("out of memory"));
    for (int y = 0; y < art.Height; ++y) {
        const QStringList& row = characters[size_t(y)];
        // Every pixel of a row takes the row's colour, and the working image is what colours each
        // cell in the output.
        const QColor colour = RowColor(options, y, rows.size());
        uchar* pixel = work.scanLine(y);
        for (int x = 0; x < art.Width; ++x, pixel += 3) {
            pixel[0] = uchar(colour.red());
            pixel[1] = uchar(colour.green());
            pixel[2] = uchar(colour.blue());
            ArtCell& cell = art.Cells[size_t(y) * art.Width + x];
            const qsizetype at = 2 * qsizetype(x);
            // Length is the number of characters left from position 2x, clamped to 0 to 2: in a
            // row of 7, cell 3 gets 1 and cells past the end get 0, so shorter rows end in empty
            // cells.
            cell.Length = char32_t(std::clamp<qsizetype>(row.size() - at, 0, 2));
            if (cell.Length > 0)
                cell.First = art.SymbolCode(row[at]);
            if (cell.Length > 1)
                cell.Second = art.SymbolCode(row[at + 1]);
        }
    }
    ArtDocument document;
    document.Work = art.Width > 0 && art.Height > 0 ? work : QImage();
    document.Lines = rows;
    // Art points at the local art, which is valid only until this function returns; BuildOutput
    // reads it before then.
    document.Art = &art;
    document.Font = font;
    document.Title = title;
    document.RichRows = rows;
    document.RichFont = font;
    return BuildOutput(type, document).Bytes;
}

QByteArray Document(const Options& options, const OutputType* type, const QStringList& rows,
                    const QString& title) {
    // Standard output on a terminal takes UTF-8 unless told otherwise.
    const std::optional<TextEncoding> encoding =
        RowsEncoding(options.Encoding, options.Output.isEmpty() && options.OutputIsTerminal);
    if (type == nullptr)
        return RowsBytes(rows, encoding);
    const QString name = QString::fromLatin1(type->Name);
    if (name == QLatin1String("rtf"))
        return BuildRtf(rows, BannerBoxFont(), QColor(Qt::black));
    // Without a colour, ansi is the rows joined with LF plus a final LF, always UTF-8 whatever
    // --encoding says; no rows give empty output.
    if (name == QLatin1String("ansi") && !options.Color && !options.Gradient) {
        // Without a colour the terminal's own colours stay.
        return (rows.join(QLatin1Char('\n')) + (rows.isEmpty() ? QString() : QStringLiteral("\n")))
            .toUtf8();
    }
    if (name == QLatin1String("txt")) {
        // txt needs only the rows and the encoding, so no cells or working image are built.
        ArtDocument document;
        document.Lines = rows;
        document.Encoding = encoding;
        return BuildOutput(*type, document).Bytes;
    }
    // What is left here is ansi with a colour, html and png, which all need coloured cells.
    return ColouredDocument(options, *type, rows, title);
}

} // namespace

int RunBanner(const QStringList& arguments, FILE* out, FILE* err) {
    try {
        Options options;
        bool help = false, version = false;
        const CommandLine line = MakeOptionTable(options, help, version);
        // Parse fills the options through the handlers; help and version are answered only after
        // the whole line parses, so a bad option next to --help still ends as a usage error.
        line.Parse(arguments);
        options.OutputIsTerminal = IsTerminal(out);
        if (AnswerHelpOrVersion(help, version, Usage(line), Program, out))
            return ExitDone;
        if (options.Texts.isEmpty())
            throw UsageError(QStringLiteral("no text given (see --help)"));
        // Only one "-" is allowed, because the first read of standard input uses it up.
        if (options.Texts.count(QStringLiteral("-")) > 1)
            throw UsageError(QStringLiteral("-"),
                             QStringLiteral("standard input can be read only once"));
        const OutputType* type = TypeOf(options);
        // ColorOption is set only by --color or --gradient; the check comes after the type is
        // known, so bare rows (a null type) are refused too.
        if (!options.ColorOption.isEmpty()) {
            if (options.Color && options.Gradient)
                throw UsageError(options.ColorOption,
                                 QStringLiteral("cannot go with the other of --color and "
                                                "--gradient"));
            const QString name = type != nullptr ? QString::fromLatin1(type->Name) : QString();
            if (name != QLatin1String("ansi") && name != QLatin1String("html") &&
                name != QLatin1String("png"))
                throw UsageError(options.ColorOption,
                                 QStringLiteral("colours only -f ansi, html and png"));
        }
        // Lines are read only after every option check, so a usage error never uses up standard
        // input.
        const QStringList lines = Lines(options);

        BannerSession session;
        if (!options.Family.isEmpty())
            session.Font.setFamily(options.Family);
        session.Font.setPointSize(options.Size);
        session.Font.setBold(options.Bold);
        session.Font.setItalic(options.Italic);
        session.Mode = options.Mode;
        session.Letter = options.Letter;
        session.Background = options.Background;
        // The family the font resolves to is compared without regard to case; a mismatch only
        // prints a warning on err, and the run goes on with the substitute.
        if (!options.Family.isEmpty()) {
            const QString used = QFontInfo(BannerPixelFont(session.Font)).family();
            if (used.compare(options.Family, Qt::CaseInsensitive) != 0)
                std::fprintf(err, "tessaglyph-banner: font family '%s' not found; using '%s'\n",
                             qPrintable(options.Family), qPrintable(used));
        }
        // On a terminal the rows wrap at its width; in a pipe or a file they
        // do not.
        BannerLayoutOptions layout = options.Layout;
        // An explicit --columns wins; otherwise standard output takes the terminal's width and a
        // file gets 0, which means no wrapping.
        layout.Columns =
            options.Columns.value_or(options.Output.isEmpty() ? TerminalColumns(out) : 0);
        const QStringList rows = LayOutBanner(session, lines, layout);

        // If TitleOf gives nothing, the title is the first line that is not blank, trimmed.
        QString title = TitleOf(options.Output);
        for (const QString& text : lines)
            if (title.isEmpty())
                title = text.trimmed();
        const QByteArray bytes = Document(options, type, rows, title);
        ReportUnfinishedWrites(Program, err);
        // Output is written only after the whole document is built, so a failure while building
        // writes nothing.
        if (options.Output.isEmpty())
            WriteAll(out, bytes);
        else
            WriteFileAtomic(options.Output, bytes);
        return ExitDone;
    } catch (const UsageError& error) {
        std::fprintf(err, "tessaglyph-banner: %s\n", error.what());
        return ExitUsage;
    } catch (const std::exception& error) {
        std::fprintf(err, "tessaglyph-banner: %s\n", error.what());
        return ExitFailed;
    }
}

// The option table here is used only to decode the raw arguments; its options are thrown away, and
// the string overload parses again with its own table. A decoding error exits with ExitUsage
// before anything runs.
int RunBanner(const std::vector<QByteArray>& arguments, FILE* out, FILE* err) {
    QStringList decoded;
    try {
        Options options;
        bool help = false, version = false;
        decoded = DecodeArguments(MakeOptionTable(options, help, version), arguments);
    } catch (const UsageError& error) {
        std::fprintf(err, "tessaglyph-banner: %s\n", error.what());
        return ExitUsage;
    }
    return RunBanner(decoded, out, err);
}

} // namespace tg
