/*
 * Implements tessaglyph-convert. MakeOptionTable binds each option either to a field of
 * ConvertOptions or to a step appended to options.Steps, so each picture's ArtSession replays
 * those steps in the order they were typed. RunConvert decodes and parses the arguments, answers
 * --help and --version, checks --columns against the chosen style, plans the conversion, and fits
 * the width to the terminal when nothing else sets it. It then creates a GUI or a core application
 * depending on whether the font is needed, warns about missing font families and glyphs, and hands
 * the work to RunConversion. Usage errors exit with status 2 and any other exception with status
 * 1.
 */
#include "cli/Convert.h"

#include "cli/CommandLine.h"
#include "cli/CommandText.h"
#include "cli/ConvertBatch.h"
#include "common/AppError.h"
#include "convert/ArtSession.h"
#include "output/OutputTypes.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <algorithm>
#include <memory>
#include <sys/ioctl.h>
#include <unistd.h>

namespace tg::cli {

namespace {

// Used in the help's version line and as the prefix of the unfinished-write notes; the fprintf
// messages below write the same name out themselves.
const QString Program = QStringLiteral("tessaglyph-convert");

// The font sizes the font dialog offers.
constexpr int MinFontSize = 1;
// The --font-size range, inclusive.
constexpr int MaxFontSize = 512;
// The most pictures converted at once.
constexpr int MaxJobs = 256;

// The table of options; each fills options in the order given.
CommandLine MakeOptionTable(ConvertOptions& options, bool& help, bool& version) {
    // The callbacks hold options, help and version by reference, so the returned table must only
    // be parsed while those three are still alive, as RunConvert does.
    CommandLine line(Program);
    // Held through a shared_ptr because each option's callback gets its own copy of the symbols
    // lambda; sharing the pointer gives all of them one flag, so a second symbols option is
    // refused whichever one it is.
    auto symbolsGiven = std::make_shared<bool>(false);
    // Adjustments build up: each option changes one field and then pushes a step carrying the
    // whole set so far. "--brightness 10 --contrast 5" pushes {10, 0, 0} and then {10, 5, 0}. The
    // values are copied when the step is pushed, so later options never change earlier steps.
    auto adjust = std::make_shared<Adjustment>();
    const auto adjustment = [&options, adjust](auto change) {
        change(*adjust);
        options.Steps.push_back(
            [values = *adjust](ArtSession& session) { session.SetAdjustment(values); });
    };
    // The first symbols option sets the flag and the second throws, so exactly one SymbolChoice
    // step can ever be pushed.
    const auto symbols = [&options, symbolsGiven](const QString& name, SymbolChoice choice) {
        if (*symbolsGiven)
            throw UsageError(name, QStringLiteral("only one of --symbols, --symbol, --custom and "
                                                  "--sentence may be given"));
        *symbolsGiven = true;
        options.Steps.push_back([choice](ArtSession& session) { session.SetSymbols(choice); });
    };
    // Any characters, as the window's edits take them; control characters,
    // which the edits do not take, are refused.
    const auto text = [](const QString& name, const QString& value) {
        // Returns the value unchanged or throws, so the value stored is always what the user
        // typed.
        return CheckedText(name, value);
    };
    const auto output = [](const QString& name, const QString& value) {
        // Refuses an empty name, as in "-o ''" or "--output=", which Parse would otherwise pass
        // through.
        if (value.isEmpty())
            throw UsageError(name, QStringLiteral("needs a file name"));
        return value;
    };

    // Every positional argument is a picture, including "-" for standard input and anything after
    // "--".
    line.Positional = [&options](const QString& picture) { options.Pictures.append(picture); };
    line.Add({"--width"}, "N",
             QStringLiteral("symbols per line, %1 to %2 (default: the picture's width,\n"
                            "clamped)")
                 .arg(MinArtWidth)
                 .arg(MaxArtWidth),
             [&options](const QString& name, const QString& value) {
                 const int width = ParseRanged(name, value, MinArtWidth, MaxArtWidth);
                 // Kept as well as pushed as a step: RunConvert reads a nonzero Width as a width
                 // having been asked for, which stops --columns and the terminal from setting one.
                 options.Width = width;
                 options.Steps.push_back([width](ArtSession& session) { session.SetWidth(width); });
             })
        .Add({"--symbols"}, "TEXT",
             "the symbols to pick from by brightness, darkest first\n"
             "(default: \"#MHOKLwaso*,. \")",
             [=](const QString& name, const QString& value) {
                 SymbolChoice choice;
                 choice.PresetText = text(name, value);
                 symbols(name, choice);
             })
        .Add({"--symbol"}, "C", "one symbol for every pixel but the brightest",
             [=](const QString& name, const QString& value) {
                 const QString symbol = text(name, value);
                 // The value is refused when UserCharacters splits it into more than one entry.
                 if (UserCharacters(symbol).size() > 1)
                     throw UsageError(name,
                                      QStringLiteral("takes one character, not '%1'").arg(symbol));
                 SymbolChoice choice;
                 choice.Random = false;
                 choice.SingleSymbol = symbol;
                 symbols(name, choice);
             })
        .Add({"--custom"}, "TEXT", "custom symbols, picked by brightness",
             [=](const QString& name, const QString& value) {
                 SymbolChoice choice;
                 choice.Custom = true;
                 choice.CustomText = text(name, value);
                 symbols(name, choice);
             })
        .Add({"--sentence"}, "TEXT", "the text spelled out pixel by pixel",
             [=](const QString& name, const QString& value) {
                 SymbolChoice choice;
                 choice.Custom = true;
                 // A sentence is also marked Custom, with its text in CustomText like --custom.
                 choice.Sentence = true;
                 choice.CustomText = text(name, value);
                 symbols(name, choice);
             })
        .Add({"--brightness"}, "N",
             QStringLiteral("brightness, %1 to %2 (default 0)")
                 .arg(MinBrightness)
                 .arg(MaxBrightness),
             [=](const QString& name, const QString& value) {
                 const int v = ParseRanged(name, value, MinBrightness, MaxBrightness);
                 adjustment([v](Adjustment& a) { a.Brightness = v; });
             })
        .Add({"--contrast"}, "N",
             QStringLiteral("contrast, %1 to %2 (default 0)").arg(MinContrast).arg(MaxContrast),
             [=](const QString& name, const QString& value) {
                 const int v = ParseRanged(name, value, MinContrast, MaxContrast);
                 adjustment([v](Adjustment& a) { a.Contrast = v; });
             })
        .Add({"--saturation"}, "N",
             QStringLiteral("saturation, %1 to %2 (default 0)")
                 .arg(MinSaturation)
                 .arg(MaxSaturation),
             [=](const QString& name, const QString& value) {
                 const int v = ParseRanged(name, value, MinSaturation, MaxSaturation);
                 adjustment([v](Adjustment& a) { a.Saturation = v; });
             })
        .Add({"--flip"}, "h|v", "mirror left to right (h) or top to bottom (v)",
             [&options](const QString& name, const QString& value) {
                 // Only the exact lowercase letters are accepted; "H" or "horizontal" is refused.
                 if (value != QLatin1String("h") && value != QLatin1String("v"))
                     throw UsageError(name, QStringLiteral("takes h or v, not '%1'").arg(value));
                 const FlipDirection flip = value == QLatin1String("h") ? FlipDirection::Horizontal
                                                                        : FlipDirection::Vertical;
                 options.Steps.push_back([flip](ArtSession& session) { session.Flip(flip); });
             })
        .Add({"--rotate"}, "DEG",
             "turn by whole degrees, positive clockwise; 90, 180 and\n"
             "270 turn exactly, other angles enlarge the picture with\n"
             "white corners",
             [&options](const QString& name, const QString& value) {
                 const std::optional<int> angle = ParseWholeNumber(value);
                 if (!angle)
                     throw UsageError(
                         name,
                         QStringLiteral("takes a whole number of degrees, not '%1'").arg(value));
                 // Turns are typed clockwise, as the window's free turn takes them.
                 const double turn = -double(*angle);
                 options.Turns = true;
                 options.Steps.push_back([turn](ArtSession& session) { session.Turn(turn); });
             })
        .Add({"--font"}, "FAMILY",
             QStringLiteral("the rendering font, any installed family (default:\n"
                            "\"%1\"); a missing one falls back to the system's\n"
                            "choice")
                 .arg(QString::fromLatin1(DefaultFontFamily)),
             [&options](const QString& name, const QString& value) {
                 const QString family = CheckedText(name, value);
                 // A family made only of whitespace is refused, but a valid family is stored
                 // without trimming.
                 if (family.trimmed().isEmpty())
                     throw UsageError(name, QStringLiteral("needs a family name"));
                 options.Font.setFamilies({family});
                 // This flag is what later lets RunConvert report a family it had to replace.
                 options.FamilyGiven = true;
             })
        .Add({"--font-size"}, "POINTS",
             QStringLiteral("its size, %1 to %2 points (default %3): the cell pitch of\n"
                            "images (1.6 pixels a point) and the size in html and rtf")
                 .arg(MinFontSize)
                 .arg(MaxFontSize)
                 .arg(DefaultFontSize),
             [&options](const QString& name, const QString& value) {
                 // Only the point size changes; a family set by --font, before or after, is kept.
                 options.Font.setPointSize(ParseRanged(name, value, MinFontSize, MaxFontSize));
             })
        .Add({"-f", "--format"}, OutputTypeNames(QStringLiteral("|")),
             "the type written (default: by the extension of -o; bare rows\n"
             "without one); html, txt and rtf are what the window saves,\n"
             "the image types hold every cell of the picture, ansi is the\n"
             "rows in their colours for a terminal (24-bit colour, UTF-8,\n"
             "LF line ends)",
             [&options](const QString& name, const QString& value) {
                 options.Format = OutputTypeNamed(value);
                 // OutputTypeNamed gives nullptr for an unknown name, which is reported here with
                 // the list of valid names.
                 if (options.Format == nullptr)
                     throw UsageError(name, QStringLiteral("takes one of %1, not '%2'")
                                                .arg(OutputTypeNames(QStringLiteral(", ")), value));
             })
        .Add({"-o", "--output"}, "FILE",
             "write to FILE instead of standard output; with several\n"
             "pictures FILE holds {name}, the picture's name without its\n"
             "extension, stdin for - (-o 'out/{name}.html')",
             [&options, output](const QString& name, const QString& value) {
                 // A later -o replaces an earlier one.
                 options.Output = output(name, value);
             })
        .Add({"--output-dir"}, "DIR",
             "write each picture into DIR under its own name with the\n"
             "extension of the type of -f, as {name} of -o gives it\n"
             "(DIR is made when missing)",
             [&options, output](const QString& name, const QString& value) {
                 options.OutputDir = output(name, value);
             })
        .Add({"-j", "--jobs"}, "N",
             QStringLiteral("convert N pictures at once, 1 to %1 (default: the number\n"
                            "of cores)")
                 .arg(MaxJobs),
             [&options](const QString& name, const QString& value) {
                 // Without -j, Jobs keeps the default from ConvertOptions.
                 options.Jobs = ParseRanged(name, value, 1, MaxJobs);
             })
        .Add({"--background"}, "#RRGGBB",
             "background colour of html and images (default: #FFFFFF),\n"
             "and of ansi (default: the terminal's own)",
             [&options](const QString& name, const QString& value) {
                 options.Background = ParseHexColor(name, value);
                 // This flag tells an explicit #FFFFFF apart from the default, because ansi output
                 // keeps the terminal's own background unless a colour is asked for.
                 options.BackgroundGiven = true;
             })
        .Add({"--encoding"}, "utf-8|windows-1252",
             EncodingHelp() + QStringLiteral(";\nhtml names its own charset, rtf escapes every "
                                             "character"),
             [&options](const QString& name, const QString& value) {
                 options.Encoding = ParseEncoding(name, value);
             })
        .Add({"--style"}, ArtStyleNames(QStringLiteral("|")),
             "how cells are drawn (default: classic, two characters a\n"
             "pixel picked by brightness); shapes picks one of the symbols\n"
             "a cell by its glyph's shape in the font, with its colour;\n"
             "blocks draws block elements (sextants too where a font\n"
             "has them), braille 2 x 4 dots a cell",
             [&options](const QString& name, const QString& value) {
                 options.Style = ArtStyleNamed(value);
                 // ArtStyleNamed gives nullptr for an unknown name; RunConvert relies on Style
                 // being set, so the table must never leave it null.
                 if (options.Style == nullptr)
                     throw UsageError(name, QStringLiteral("takes one of %1, not '%2'")
                                                .arg(ArtStyleNames(QStringLiteral(", ")), value));
             })
        .Add({"--columns"}, "N",
             QStringLiteral("characters across, %1 to %2 (classic cells take two, so\n"
                            "N/2 pixels); without it or --width, the terminal's width\n"
                            "when writing rows to one")
                 .arg(MinArtWidth)
                 .arg(2 * MaxArtWidth),
             [&options](const QString& name, const QString& value) {
                 // Only the widest bound is checked here. The limit for each style is checked in
                 // RunConvert, because --style may come after --columns.
                 const int columns = ParseRanged(name, value, 1, 2 * MaxArtWidth);
                 options.Columns = columns;
                 options.Steps.push_back(
                     [columns](ArtSession& session) { session.SetColumns(columns); });
             })
        .Add({"--invert"}, QString(), "for light characters on a dark background",
             [&options](const QString&, const QString&) { options.Options.Invert = true; })
        .Add({"--dither"}, "none|ordered|diffusion", "dithering (default: none)",
             [&options](const QString& name, const QString& value) {
                 const QStringList modes = {QStringLiteral("none"), QStringLiteral("ordered"),
                                            QStringLiteral("diffusion")};
                 // The list's index is cast to DitherMode, so the list must keep the enum's order:
                 // none, ordered, diffusion.
                 const qsizetype mode = modes.indexOf(value);
                 if (mode < 0)
                     throw UsageError(
                         name,
                         QStringLiteral("takes none, ordered or diffusion, not '%1'").arg(value));
                 options.Options.Dither = DitherMode(mode);
             })
        .Add({"--fg-only"}, QString(), "no background colour per cell (shapes, blocks, braille)",
             [&options](const QString&, const QString&) { options.Options.CellBack = false; })
        .Add({"--grayscale"}, QString(), "gray colours instead of the picture's",
             [&options](const QString&, const QString&) { options.Options.Grayscale = true; })
        .Add({"--title"}, "TEXT",
             "the title of an html page (default: the name of the file\n"
             "written before its first \".\")",
             [&options](const QString& name, const QString& value) {
                 // Without --title, Title stays empty and the html falls back to the file name, as
                 // the help says.
                 options.Title = CheckedText(name, value);
             })
        .AddHelpAndVersion(help, version);
    return line;
}

QString Usage(const CommandLine& line) {
    // The option list in the middle comes from the table itself, so it always matches the options
    // Parse accepts.
    return QStringLiteral(
               "Usage: tessaglyph-convert PICTURE... [OPTION]...\n"
               "Writes each picture as ascii graphics: one line per row of the working image,\n"
               "two characters a pixel. Without -f and -o the bare rows go to standard output\n"
               "with CR LF line ends (see --encoding). A PICTURE of \"-\" is read from\n"
               "standard input; its format is told from its content. Text values are UTF-8\n"
               "and may hold any characters.\n"
               "\n"
               "Options:\n") +
           line.OptionHelp() +
           QStringLiteral(
               "\n"
               "The options act as the window's controls, in the order given: --width as the\n"
               "size slider, flips and turns as their buttons (a turn after --width enlarges\n"
               "the lines as in the window), and the last value of each adjustment applies to\n"
               "the picture. The same options apply to every picture.\n"
               "\n"
               "Several pictures are converted at once on every core (-j). Each result is\n"
               "written whole or not at all, with -o and {name} or into --output-dir; without\n"
               "either they go to standard output one after another, separated by a blank\n"
               "line. A picture that cannot be converted (missing, a directory, a FIFO,\n"
               "unreadable, empty, no picture) gives one line on standard error naming it, and\n"
               "the others are converted. On a terminal a progress line on standard error\n"
               "counts the pictures.\n"
               "\n"
               "Text values (--symbols, --symbol, --custom, --sentence, --title, --font) that\n"
               "hold a control character (U+0000 to U+001F, U+007F to U+009F: line feeds,\n"
               "tabs, escapes) are refused, as the window's boxes do not take them.\n"
               "\n"
               "Exit status:\n"
               "  0  every picture was written\n"
               "  1  a picture or a file failed\n"
               "  2  the command line is wrong; nothing was done\n");
}

} // namespace

} // namespace tg::cli

int RunConvert(int argc, char** argv, FILE* out, FILE* err) {
    using namespace tg::cli;
    try {
        tg::cli::ConvertOptions options;
        bool help = false, version = false;
        const CommandLine line = MakeOptionTable(options, help, version);
        // Arguments are decoded from argv before any application object exists, so a value that is
        // not UTF-8 becomes a usage error naming its option.
        line.Parse(DecodeArguments(line, RawArguments(argc, argv)));
        // Recorded after parsing and before any output, for the code that decides how the rows are
        // written.
        options.OutputIsTerminal = IsTerminal(out);
        // Answered only after a complete parse, so "--help --bogus" still fails with status 2;
        // answered before the picture check, so "--help" alone succeeds.
        if (AnswerHelpOrVersion(help, version, Usage(line), Program, out))
            return ExitDone;
        if (options.Pictures.isEmpty())
            throw UsageError(QStringLiteral("no picture given (see --help)"));
        // Characters across, in the style's cells.
        const int across = options.Style->OneChar ? 1 : 2;
        if (options.Columns > 0) {
            const int least = tg::MinArtWidth * across, most = tg::MaxArtWidth * across;
            // With across 2 and --columns 81, the limits are twice the width limits; the Width
            // derived below is 81 / 2 = 40, because integer division rounds down.
            if (options.Columns < least || options.Columns > most)
                throw UsageError(QStringLiteral("--columns"),
                                 QStringLiteral("takes %1 to %2 in the %3 style, not %4")
                                     .arg(least)
                                     .arg(most)
                                     .arg(QString::fromLatin1(options.Style->Name))
                                     .arg(options.Columns));
            // --columns only supplies the width when --width was not given; its SetColumns step
            // was pushed during parsing either way.
            if (options.Width == 0)
                options.Width = options.Columns / across;
        }
        const ConvertPlan plan = PlanConversion(options);
        // Rows for a terminal fit its width unless a width is asked for.
        winsize terminal{};
        // Applies only when no width was asked for, the rows go to standard output, the type is
        // bare rows or ansi, and out is a terminal whose kernel-reported width is positive. Unlike
        // TerminalColumns, COLUMNS is not consulted here.
        if (options.Width == 0 && options.Output.isEmpty() && options.OutputDir.isEmpty() &&
            (plan.Type == nullptr || plan.Type == tg::OutputTypeNamed(QStringLiteral("ansi"))) &&
            isatty(fileno(out)) && ioctl(fileno(out), TIOCGWINSZ, &terminal) == 0 &&
            terminal.ws_col > 0) {
            // A 120-column terminal gives 60 pixels in the classic style and 120 in a
            // one-character style, clamped to the art width range.
            const int width =
                std::clamp(int(terminal.ws_col) / across, tg::MinArtWidth, tg::MaxArtWidth);
            options.Width = width;
            // Inserted before every other step so it acts like the size slider set first; flips
            // and turns typed on the command line still follow it.
            options.Steps.insert(options.Steps.begin(),
                                 [width](tg::ArtSession& session) { session.SetWidth(width); });
        }
        // Images are drawn with the rendering font, which needs a GUI
        // application; the offscreen platform gives one without any display.
        // Everything else needs none.
        // The styles of one character a cell measure the font too.
        std::unique_ptr<QCoreApplication> application;
        // A GUI application is only needed for image output or a one-character style, both of
        // which measure the font.
        if ((plan.Type != nullptr && plan.Type->Image) || options.Style->OneChar) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            // Only made once the arguments have been decoded, so any arguments Qt removes from
            // argv no longer matter.
            application = std::make_unique<QGuiApplication>(argc, argv);
        } else {
            application = std::make_unique<QCoreApplication>(argc, argv);
        }
        // Only images draw with the font; a family the system lacks is named
        // with the one drawn instead.
        if (options.FamilyGiven && plan.Type != nullptr && plan.Type->Image) {
            const QString family = options.Font.families().value(0);
            // Compares the family asked for with the one Qt resolves for the rendering font,
            // ignoring case, and only warns; the conversion goes on with the family actually used.
            const QString used = QFontInfo(tg::RenderingPixelFont(options.Font)).family();
            if (used.compare(family, Qt::CaseInsensitive) != 0)
                std::fprintf(err, "tessaglyph-convert: font family '%s' not found; using '%s'\n",
                             qPrintable(family), qPrintable(used));
        }
        // Reported once, before any picture is converted.
        ReportUnfinishedWrites(Program, err);
        // A style's characters that no font draws show as empty boxes in
        // the text; the images draw them as shapes all the same.
        if (const QString needs = options.Style->Needs(); !needs.isEmpty()) {
            tg::GlyphCache glyphs(options.Font);
            // Characters no font draws are listed as code point ranges on standard error; this is
            // a warning, and the exit status does not change.
            if (const QString missing = glyphs.Undrawn(needs); !missing.isEmpty())
                std::fprintf(err, "tessaglyph-convert: no font has glyphs for %s\n",
                             qPrintable(tg::CodePointRanges(missing)));
        }
        // The status of the conversion itself is the command's status.
        return RunConversion(options, plan, out, err);
    } catch (const UsageError& error) {
        // Caught before std::exception, which UsageError derives from; in the other order every
        // usage error would exit with status 1.
        std::fprintf(err, "tessaglyph-convert: %s\n", error.what());
        return ExitUsage;
    } catch (const std::exception& error) {
        // Any other failure while parsing values or preparing the run exits with ExitFailed and
        // one line on standard error.
        std::fprintf(err, "tessaglyph-convert: %s\n", error.what());
        return ExitFailed;
    }
}
