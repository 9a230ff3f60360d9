// The command-line converter, run as the real program.
#include "common/TextCodec.h"
#include "convert/Symbols.h"
#include "tests/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Fixture that saves test pictures into a temporary folder. Picture reports a failed save as a
// non-fatal failure but still returns the path, so the converter run then shows what went wrong.
class Converter : public ::testing::Test {
protected:
    QString Picture(const QString& name, const QImage& image) {
        const QString path = Folder.filePath(name);
        EXPECT_TRUE(image.save(path));
        return path;
    }
    // QTemporaryDir removes its folder and everything in it when the fixture is destroyed.
    QTemporaryDir Folder;
};

} // namespace

TEST_F(Converter, WritesTheRowsWithCrLfWithoutAnyDisplay) {
    // No -o and no format: the bare rows go to standard output.
    const QString path = Picture("black.png", Solid(40, 20, Qt::black));
    const ConverterRun run = RunConverter({path});
    ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
    // A 40-pixel-wide black picture gives 40 cells per row, each written as two '#', so 80
    // characters and then CRLF, repeated for all 20 rows.
    const QByteArray row = QByteArray(80, '#') + "\r\n";
    EXPECT_EQ(run.Out, row.repeated(20));
    EXPECT_TRUE(run.Err.isEmpty());
}

// Each option set must give exactly the bytes that the library's own resampling and rendering
// produce at the expected width. --symbol "@" is expected to become "@ ", and the default width is
// the picture's 64.
TEST_F(Converter, WidthAndSymbolModesAsInTheWindow) {
    const QString ramp = Picture("ramp.png", Ramp(64, 16));
    struct Case {
        QStringList Arguments;
        QString Symbols;
        bool Sentence;
        int Width;
    };
    const Case cases[] = {
        {{"--width", "20"}, tg::PresetSymbolSets()[0], false, 20},
        {{"--symbols", "01  "}, "01  ", false, 64},
        {{"--symbol", "@"}, "@ ", false, 64},
        {{"--custom", tg::DefaultCustomSymbols(), "--width", "10"},
         tg::DefaultCustomSymbols(),
         false,
         10},
        {{"--sentence", "ASCII "}, "ASCII ", true, 64},
        {{"--symbols", QString::fromUtf8("\xC3\xA9\xE2\x82\xAC\xE4\xB8\xAD")},
         QString::fromUtf8("\xC3\xA9\xE2\x82\xAC\xE4\xB8\xAD"),
         false,
         64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Arguments.join(' ').toStdString());
        const ConverterRun run = RunConverter(QStringList{ramp} << c.Arguments);
        ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
        // The expected text is built from a fresh Ramp rather than the saved file; PNG is
        // lossless, so the pixels are the same.
        const QImage work = tg::ImagePyramid(Ramp(64, 16)).Resample(c.Width);
        EXPECT_EQ(run.Out, tg::LinesToBytes(tg::RenderArtText(work, c.Symbols, c.Sentence).Lines));
    }
}

TEST_F(Converter, WritesAFileAndClampsTheDefaultWidth) {
    const QString path = Picture("wide.png", Solid(1200, 30, Qt::white));
    const QString out = Folder.filePath("art.rows"); // no known type: the bare rows
    const ConverterRun run = RunConverter({path, "-o", out});
    ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
    // With -o, nothing at all goes to standard output.
    EXPECT_TRUE(run.Out.isEmpty());
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_EQ(lines.size(), 8); // 300 x 7 and the empty rest after the last line end
    // The 1200-pixel width is clamped to 300 columns, and each cell is written twice, so 600
    // spaces for white. The '\r' stays because the split is on '\n' only.
    EXPECT_EQ(lines[0], QByteArray(600, ' ') + "\r");
}

TEST_F(Converter, ErrorsAreOneLineAndANonZeroStatus) {
    const QString picture = Picture("p.png", Solid(20, 20, Qt::black));
    QFile garbage(Folder.filePath("garbage.jpg"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("nothing");
    garbage.close();
    // Refused cases: no arguments, a missing file, a file that is not an image, widths 9 and 301
    // on either side of the accepted range, a width that is not a number or has no value, an
    // unknown option, --symbol with two characters, --symbols together with --sentence, and an
    // output folder that does not exist.
    const QStringList bad[] = {
        {},
        {Folder.filePath("missing.png")},
        {garbage.fileName()},
        {picture, "--width", "9"},
        {picture, "--width", "301"},
        {picture, "--width", "abc"},
        {picture, "--width"},
        {picture, "--frobnicate"},
        {picture, "--symbol", "ab"},
        {picture, "--symbols", "ab", "--sentence", "cd"},
        {picture, "-o", Folder.filePath("no/such/folder/out.txt")},
    };
    for (const QStringList& arguments : bad) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const ConverterRun run = RunConverter(arguments);
        EXPECT_NE(run.Status, 0);
        EXPECT_TRUE(run.Out.isEmpty());
        EXPECT_TRUE(run.Err.startsWith("tessaglyph-convert: ")) << run.Err.toStdString();
        EXPECT_EQ(run.Err.count('\n'), 1) << run.Err.toStdString();
    }
    // --help succeeds and writes its usage to standard output.
    const ConverterRun help = RunConverter({"--help"});
    EXPECT_EQ(help.Status, 0);
    EXPECT_TRUE(help.Out.startsWith("Usage: tessaglyph-convert PICTURE"));
}

// The arguments are passed as raw bytes through bash. Each refusal must exit with status 2 and
// print exactly one line naming the option, or the argument's position counted from 1. No output
// may be written and no file created.
TEST_F(Converter, ArgumentsThatAreNotUtf8AreRefusedByName) {
    const QString picture = Picture("p.png", Solid(4, 4, Qt::black));
    const QString output = Folder.filePath("out.txt");
    struct Case {
        const char* Program;
        const char* Arguments; // for the shell; $'...' gives the raw bytes
        const char* Error;
    };
    // Every value in the table is a byte sequence that a strict UTF-8 decoder rejects.
    const Case cases[] = {
        {"tessaglyph-convert", R"("$1" --symbols $'caf\xE9' -o "$2")",
         "tessaglyph-convert: --symbols: the value is not valid UTF-8\n"},
        {"tessaglyph-convert", R"("$1" --sentence $'\xE2\x96' -o "$2")",
         "tessaglyph-convert: --sentence: the value is not valid UTF-8\n"},
        {"tessaglyph-convert", R"($'\xFF.png' -o "$2")",
         "tessaglyph-convert: argument 1 is not valid UTF-8\n"},
        {"tessaglyph-banner", R"($'caf\xE9' -o "$2")",
         "tessaglyph-banner: argument 1 is not valid UTF-8\n"},
        {"tessaglyph-banner", R"(Hi --char $'\xC0\x80' -o "$2")",
         "tessaglyph-banner: --char: the value is not valid UTF-8\n"},
        {"tessaglyph-banner", R"(Hi --background-char $'\xED\xA0\x80' -o "$2")",
         "tessaglyph-banner: --background-char: the value is not valid UTF-8\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Arguments);
        QProcess process;
        // Arguments after the -c script become $0, $1 and $2, which are the program, the picture
        // and the output. exec replaces the shell, so the exit code is the program's own.
        process.start("bash",
                      {"-c", QStringLiteral("exec \"$0\" ") + QString::fromLatin1(c.Arguments),
                       QStringLiteral(TESSAGLYPH_BINARY_DIR "/") + c.Program, picture, output});
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 2);
        EXPECT_EQ(process.readAllStandardError(), QByteArray(c.Error));
        EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
        EXPECT_FALSE(QFile::exists(output));
    }
}

TEST_F(Converter, ImpossibleStylesAndColumnsAreUsageErrors) {
    const QString picture = Picture("p.png", Solid(20, 20, Qt::black));
    // 19 columns would leave nine two-character classic cells, the same count refused for --width
    // 9, and shapes refuses 301 just as --width does.
    const QStringList bad[] = {
        {picture, "--columns", "0"},
        {picture, "--columns", "100000"},
        {picture, "--style", "shapes", "--columns", "301"},
        {picture, "--columns", "19"},
        {picture, "--style", "nonsense"},
        {picture, "--dither", "noise"},
    };
    for (const QStringList& arguments : bad) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const ConverterRun run = RunConverter(arguments);
        EXPECT_EQ(run.Status, 2);
        EXPECT_TRUE(run.Out.isEmpty());
        EXPECT_EQ(run.Err.count('\n'), 1) << run.Err.toStdString();
    }
    // Columns are characters: classic cells take two.
    const struct {
        QStringList Arguments;
        int Characters;
    } good[] = {
        {{"--columns", "40"}, 40},
        {{"--columns", "41"}, 40},
        {{"--style", "blocks", "--columns", "33", "-f", "utf8"}, 33},
        {{"--style", "braille", "--columns", "300", "-f", "utf8"}, 300},
    };
    for (const auto& c : good) {
        SCOPED_TRACE(c.Arguments.join(' ').toStdString());
        const ConverterRun run = RunConverter(QStringList{picture} + c.Arguments);
        ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
        // Counts the characters of the first line after removing its CR.
        EXPECT_EQ(QString::fromUtf8(run.Out)
                      .section(QLatin1Char('\n'), 0, 0)
                      .remove(QLatin1Char('\r'))
                      .size(),
                  c.Characters);
    }
}

// A program folder of another user holding a file this user may write: the
// file is written in place, so hard links to it see the new content, and a
// new file in that folder still fails as before.
TEST_F(Converter, WritesAWritableFileInAFolderItMayNotWriteTo) {
    // Root is needed to change ownership and to drop to another user with setpriv.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to prepare another user's folder";
    if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        GTEST_SKIP() << "setpriv (util-linux) is not installed";
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr)
        GTEST_SKIP() << "the machine has no unprivileged user nobody";
    // Gives a path to nobody so that user can write it.
    const auto own = [nobody](const QString& path) {
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), nobody->pw_uid, nobody->pw_gid), 0);
    };
    // With 0755, nobody can enter and read the folder but cannot create files in it.
    ASSERT_EQ(::chmod(QFile::encodeName(Folder.path()).constData(), 0755), 0);
    const QString picture = Picture("black.png", Solid(4, 2, Qt::black));
    const QString out = Folder.filePath("out.htm");
    const QString link = Folder.filePath("link.htm");
    {
        QFile file(out);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old");
    }
    // Only the existing file belongs to nobody; the folder stays root's.
    own(out);
    // A hard link shares the file's data. If the file were replaced instead of rewritten, the link
    // would still hold "old".
    ASSERT_EQ(::link(QFile::encodeName(out).constData(), QFile::encodeName(link).constData()), 0);

    // setpriv sets the real and effective user and group to nobody and clears the supplementary
    // groups before running the converter.
    const auto runAsNobody = [nobody](const QStringList& arguments) {
        QProcess process;
        process.start(QStringLiteral("setpriv"),
                      QStringList{QStringLiteral("--reuid=%1").arg(nobody->pw_uid),
                                  QStringLiteral("--regid=%1").arg(nobody->pw_gid),
                                  QStringLiteral("--clear-groups"),
                                  QStringLiteral(TESSAGLYPH_BINARY_DIR "/tessaglyph-convert")} +
                          arguments);
        EXPECT_TRUE(process.waitForFinished(60000));
        return std::make_pair(process.exitCode(), process.readAllStandardError());
    };
    const auto [status, err] = runAsNobody({picture, "-o", out});
    ASSERT_EQ(status, 0) << err.toStdString();
    QFile written(out), linked(link);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    ASSERT_TRUE(linked.open(QIODevice::ReadOnly));
    const QByteArray content = written.readAll();
    EXPECT_TRUE(content.startsWith("<HTML>")) << content.left(40).toStdString();
    EXPECT_EQ(linked.readAll(), content);
    // The owner is still nobody, which matches writing into the existing file rather than creating
    // a new one.
    EXPECT_EQ(QFileInfo(out).ownerId(), nobody->pw_uid);

    const QString fresh = Folder.filePath("new.htm");
    const auto [freshStatus, freshErr] = runAsNobody({picture, "-o", fresh});
    // Creating a new file needs write access to the folder, so this fails with status 1.
    EXPECT_EQ(freshStatus, 1);
    EXPECT_TRUE(freshErr.contains("Cannot create file")) << freshErr.toStdString();
    EXPECT_FALSE(QFileInfo::exists(fresh));
}

// A JPEG may be decoded at a reduced scale, but never below the samples the
// styles of one character a cell read: a half black, half white cell keeps
// its sharp edge and its pure colours.
TEST_F(Converter, ReducedJpegsKeepTheSamplesOfTheCells) {
    // 16 pixels a cell at 20 columns: the left half of every cell black.
    QImage stripes(320, 160, QImage::Format_RGB888);
    for (int y = 0; y < stripes.height(); ++y)
        for (int x = 0; x < stripes.width(); ++x)
            stripes.setPixelColor(x, y, x % 16 < 8 ? Qt::black : Qt::white);
    const QString path = Folder.filePath("stripes.jpg");
    // Quality 100 keeps JPEG smearing at the edges small, so the colours read back stay close to
    // pure black and white.
    ASSERT_TRUE(stripes.save(path, "JPEG", 100));
    const ConverterRun run =
        RunConverter({path, "--style", "blocks", "--columns", "20", "-f", "ansi"});
    ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
    const QString text = QString::fromUtf8(run.Out);
    // Matches the 24-bit foreground (38;2) and background (48;2) colour sequences and captures the
    // three channels.
    const QRegularExpression colour(QStringLiteral("[34]8;2;(\\d+);(\\d+);(\\d+)"));
    int colours = 0, grays = 0;
    for (const QRegularExpressionMatch& m : colour.globalMatch(text)) {
        ++colours;
        for (int i = 1; i <= 3; ++i)
            grays += m.captured(i).toInt() >= 12 && m.captured(i).toInt() <= 243;
    }
    EXPECT_EQ(grays, 0);
    EXPECT_GT(colours, 0);
    QString glyphs = text;
    // Removes the SGR escapes and the line ends, leaving only the glyphs.
    glyphs.remove(QRegularExpression(QStringLiteral("\x1b\\[[0-9;]*m|[\r\n]")));
    ASSERT_FALSE(glyphs.isEmpty());
    // A glyph count that is a multiple of 20 means whole rows of 20 cells.
    EXPECT_EQ(glyphs.size() % 20, 0);
    // Every glyph must be a left half block (U+258C) or a right half block (U+2590), so each cell
    // keeps its sharp edge.
    EXPECT_EQ(glyphs.count(QChar(0x258C)) + glyphs.count(QChar(0x2590)), glyphs.size())
        << glyphs.toStdString();
}

// The styles' characters come from the rendering font or the system's fonts;
// those that no font has are named on one line, and the picture is still
// converted. Here the only fonts are those of one folder.
TEST_F(Converter, NamesTheStylesCharactersThatNoFontHas) {
    const QString picture = Picture("gray.png", Solid(40, 20, Qt::gray));
    const QString config = Folder.filePath("fonts.conf");
    QFile file(config);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The fontconfig file lists only one font folder and keeps its cache inside the temporary
    // folder.
    file.write("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
               "<fontconfig><dir>/usr/share/fonts/truetype/liberation</dir><cachedir>" +
               Folder.filePath("cache").toUtf8() + "</cachedir></fontconfig>\n");
    file.close();
    // Passed as the whole extra environment for the restricted cases; an empty list keeps the
    // normal fonts.
    const QStringList only{QStringLiteral("FONTCONFIG_FILE=") + config};
    const struct {
        const char* Style;
        QStringList Variables;
        const char* Error;
    } cases[] = {
        {"braille", {}, ""},
        {"blocks", {}, ""},
        {"braille", only, "tessaglyph-convert: no font has glyphs for U+2800-U+28FF\n"},
        {"blocks", only,
         "tessaglyph-convert: no font has glyphs for U+2581-U+2583, U+2585-U+2587, "
         "U+2589-U+258B, U+258D-U+258F, U+2594-U+259F\n"},
        {"shapes", only, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Style << " " << c.Variables.size());
        const ConverterRun run = RunProgram(QStringLiteral("tessaglyph-convert"),
                                            {picture, "--font", "Liberation Mono", "--style",
                                             c.Style, "--columns", "20", "-f", "utf8"},
                                            c.Variables);
        // Missing glyphs do not fail the run: the status is still 0 and the picture is still
        // converted.
        EXPECT_EQ(run.Status, 0);
        EXPECT_EQ(run.Err, QByteArray(c.Error));
        EXPECT_FALSE(run.Out.isEmpty());
    }
}
