// The converter on several pictures at once, on standard input and on a
// terminal, run as the real program.
#include "tests/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Every test here runs the built converter as a child process.
const QString Convert = QStringLiteral(TESSAGLYPH_BINARY_DIR "/tessaglyph-convert");

// Runs the converter with bytes on its standard input.
ConverterRun RunWithInput(const QStringList& arguments, const QByteArray& input) {
    QProcess process;
    process.start(Convert, arguments);
    process.write(input);
    process.closeWriteChannel();
    ConverterRun run;
    if (!process.waitForFinished(60000))
        return run;
    if (process.exitStatus() == QProcess::NormalExit)
        run.Status = process.exitCode();
    run.Out = process.readAllStandardOutput();
    run.Err = process.readAllStandardError();
    return run;
}

QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as empty, so a missing output compares unequal to any
    // real output.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each test gets a fresh temporary folder holding three pictures of different types and sizes: a
// ramp PNG, a black BMP and a ramp JPEG.
class ConvertBatch : public ::testing::Test {
protected:
    void SetUp() override {
        A = Picture(QStringLiteral("a.png"), Ramp(40, 20));
        B = Picture(QStringLiteral("b.bmp"), Solid(30, 30, Qt::black));
        C = Picture(QStringLiteral("c.jpg"), Ramp(64, 16));
    }
    QString Path(const QString& name) const { return Folder.filePath(name); }
    // The image format follows the name's ending. A failed save is reported but the path is still
    // returned.
    QString Picture(const QString& name, const QImage& image) {
        EXPECT_TRUE(image.save(Path(name)));
        return Path(name);
    }
    // Writes raw bytes, for files that are not pictures or are empty.
    QString Bytes(const QString& name, const QByteArray& bytes) {
        QFile file(Path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return Path(name);
    }
    // What one picture alone gives.
    static QByteArray Alone(const QString& picture, const QStringList& options = {}) {
        const ConverterRun run = RunConverter(QStringList{picture} + options);
        EXPECT_EQ(run.Status, 0) << run.Err.toStdString();
        return run.Out;
    }
    QTemporaryDir Folder;
    QString A, B, C;
};

TEST_F(ConvertBatch, EveryPictureGoesToItsOwnFileAsItWouldAlone) {
    // The same width and type are given to the batch runs and to the runs alone, so outputs can
    // match byte for byte.
    const QStringList options = {QStringLiteral("--width"), QStringLiteral("20"),
                                 QStringLiteral("-f"), QStringLiteral("html")};
    ASSERT_TRUE(QDir(Folder.path()).mkdir(QStringLiteral("out")));
    struct Case {
        QStringList Arguments;
        QStringList Files; // a's, b's and c's
    };
    // Three ways to name the files: -o with {name} and two threads; --output-dir into "made/new",
    // which does not yet exist; and --output-dir= with a trailing slash. With --output-dir the
    // html files end in .htm.
    const Case cases[] = {
        {{QStringLiteral("-o"), Path(QStringLiteral("out/{name}.html")), QStringLiteral("-j"),
          QStringLiteral("2")},
         {Path("out/a.html"), Path("out/b.html"), Path("out/c.html")}},
        {{QStringLiteral("-j1"), QStringLiteral("--output-dir"), Path(QStringLiteral("made/new"))},
         {Path("made/new/a.htm"), Path("made/new/b.htm"), Path("made/new/c.htm")}},
        {{QStringLiteral("--output-dir=") + Path(QStringLiteral("out/"))},
         {Path("out/a.htm"), Path("out/b.htm"), Path("out/c.htm")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Arguments.join(' ').toStdString());
        const ConverterRun run = RunConverter(QStringList{A, B, C} + options + c.Arguments);
        ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
        EXPECT_TRUE(run.Out.isEmpty());
        // Standard error is a pipe here, so no progress is shown.
        EXPECT_TRUE(run.Err.isEmpty()) << run.Err.toStdString(); // no progress in a pipe
        const QStringList pictures = {A, B, C};
        for (int i = 0; i < 3; ++i) {
            // The title follows each file's own name.
            const QString title = QFileInfo(c.Files[i]).completeBaseName();
            EXPECT_EQ(ReadBytes(c.Files[i]),
                      Alone(pictures[i], options + QStringList{QStringLiteral("--title"), title}))
                << c.Files[i].toStdString();
        }
    }
}

// Images are drawn in the font on several threads at once, as one alone.
TEST_F(ConvertBatch, ImagesDrawnAtOnceAreTheImagesDrawnAlone) {
    // Three PNG images drawn on three threads must each equal the PNG drawn alone.
    const ConverterRun run = RunConverter(
        {A, B, C, QStringLiteral("--width"), QStringLiteral("12"), QStringLiteral("-j"),
         QStringLiteral("3"), QStringLiteral("-o"), Path(QStringLiteral("{name}-art.png"))});
    ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
    for (const QString& picture : {A, B, C}) {
        const QString name = QFileInfo(picture).completeBaseName();
        SCOPED_TRACE(name.toStdString());
        // Standard output has no file ending to choose the type from, so -f png is given.
        const QByteArray alone = Alone(picture, {QStringLiteral("--width"), QStringLiteral("12"),
                                                 QStringLiteral("-f"), QStringLiteral("png")});
        ASSERT_FALSE(alone.isEmpty());
        EXPECT_EQ(ReadBytes(Path(name + QStringLiteral("-art.png"))), alone);
    }
}

TEST_F(ConvertBatch, SeveralPicturesToStandardOutputInOrderWithABlankLine) {
    const QByteArray a = Alone(A), b = Alone(B), c = Alone(C);
    ConverterRun run = RunConverter({A, B, C, QStringLiteral("-j"), QStringLiteral("3")});
    ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
    // Despite -j 3, outputs come in argument order, with one CR LF between neighbours.
    EXPECT_EQ(run.Out, a + "\r\n" + b + "\r\n" + c);

    // ansi rows end in LF, and so does the line between two pictures.
    const QStringList ansi = {QStringLiteral("-f"), QStringLiteral("ansi")};
    run = RunConverter(QStringList{A, C} + ansi);
    // With ansi the separator is LF as well.
    EXPECT_EQ(run.Out, Alone(A, ansi) + "\n" + Alone(C, ansi));

    // A picture that fails leaves no gap.
    run = RunConverter({A, Path(QStringLiteral("missing.png")), C});
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Out, a + "\r\n" + c);
    EXPECT_EQ(run.Err, "tessaglyph-convert: " + Path(QStringLiteral("missing.png")).toUtf8() +
                           ": no such file\n");
}

TEST_F(ConvertBatch, EachBadFileIsOneLineAndTheOthersAreConverted) {
    ASSERT_TRUE(QDir(Folder.path()).mkdir(QStringLiteral("folder")));
    const QString fifo = Path(QStringLiteral("fifo.png"));
    // A named pipe with a picture ending must be refused without being opened for reading.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    struct Bad {
        QString Path;
        const char* Reason;
    };
    const Bad bad[] = {
        {Path(QStringLiteral("folder")), "is a directory"},
        {fifo, "is not a regular file (give - to read standard input)"},
        {Bytes(QStringLiteral("empty.png"), QByteArray()), "is empty"},
        {Bytes(QStringLiteral("text.jpg"), "no picture at all"), "Cannot read picture text.jpg"},
        {Path(QStringLiteral("missing.gif")), "no such file"},
    };
    // The file of a picture that fails keeps what it held.
    Bytes(QStringLiteral("text.txt"), "old");
    // The bad files lie between A and C. text.jpg would write text.txt, which holds "old"
    // beforehand.
    QStringList arguments = {A};
    for (const Bad& b : bad)
        arguments << b.Path;
    arguments << C << QStringLiteral("-o") << Path(QStringLiteral("{name}.txt"));
    const ConverterRun run = RunConverter(arguments);
    EXPECT_EQ(run.Status, 1);
    // Exactly one line per bad file is expected; any_of accepts the lines in any order.
    const QStringList lines = QString::fromUtf8(run.Err).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines.size(), std::size(bad)) << run.Err.toStdString();
    for (const Bad& b : bad) {
        const QString line = QStringLiteral("tessaglyph-convert: ") + b.Path + QStringLiteral(": ");
        EXPECT_TRUE(std::any_of(
            lines.begin(), lines.end(),
            [&](const QString& l) { return l.startsWith(line + QLatin1String(b.Reason)); }))
            << b.Path.toStdString() << "\n"
            << run.Err.toStdString();
    }
    // Only the start is compared, so a txt file may hold more after the rows.
    EXPECT_TRUE(ReadBytes(Path(QStringLiteral("a.txt"))).startsWith(Alone(A)));
    EXPECT_TRUE(ReadBytes(Path(QStringLiteral("c.txt"))).startsWith(Alone(C)));
    // A refused picture creates no output file.
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("empty.txt"))));
    EXPECT_EQ(ReadBytes(Path(QStringLiteral("text.txt"))), "old");
}

TEST_F(ConvertBatch, RefusalsBeforeAnyWork) {
    ASSERT_TRUE(QDir(Folder.path()).mkpath(QStringLiteral("x/sub")));
    ASSERT_TRUE(QDir(Folder.path()).mkdir(QStringLiteral("y")));
    // y/a.png has the same base name as A, so {name}.txt would give both the same output.
    const QString sameName = Picture(QStringLiteral("y/a.png"), Ramp(8, 8));
    const QString file = Bytes(QStringLiteral("plain"), "x");
    struct Case {
        QStringList Arguments;
        QString Error;
    };
    // Every case must be refused with status 2, before anything is converted or written.
    const Case cases[] = {
        {{A, QStringLiteral("-o"), Path(QStringLiteral("x"))},
         QStringLiteral("-o: '%1' is a directory").arg(Path(QStringLiteral("x")))},
        {{A, B, QStringLiteral("-o"), Path(QStringLiteral("one.txt"))},
         QStringLiteral("-o: 2 pictures would be written to one file; put {name} in it or use "
                        "--output-dir")},
        {{A, sameName, QStringLiteral("-o"), Path(QStringLiteral("{name}.txt"))},
         QStringLiteral("-o: '%1' and '%2' would both be written to '%3'")
             .arg(A, sameName, Path(QStringLiteral("a.txt")))},
        {{A, QStringLiteral("-o"), Path(QStringLiteral("{name}.png"))},
         QStringLiteral("-o: '%1' would be written over the picture itself").arg(A)},
        {{Path(QStringLiteral("sub.png")), QStringLiteral("-f"), QStringLiteral("txt"),
          QStringLiteral("--output-dir"), Path(QStringLiteral("x"))},
         QStringLiteral("--output-dir: '%1' is a directory")
             .arg(Path(QStringLiteral("x/sub.txt")))},
        {{A, QStringLiteral("-f"), QStringLiteral("txt"), QStringLiteral("--output-dir"), file},
         QStringLiteral("--output-dir: '%1' is not a directory").arg(file)},
        {{A, QStringLiteral("--output-dir"), Path(QStringLiteral("x"))},
         QStringLiteral("--output-dir: needs -f to choose the type of the files")},
        {{A, QStringLiteral("-o"), Path(QStringLiteral("o.txt")), QStringLiteral("--output-dir"),
          Path(QStringLiteral("x"))},
         QStringLiteral("--output-dir: cannot go with -o")},
        {{A, B, QStringLiteral("-f"), QStringLiteral("png")},
         QStringLiteral("-f: several png images cannot go to standard output; use -o with "
                        "{name} or --output-dir")},
        {{QStringLiteral("-"), QStringLiteral("-")},
         QStringLiteral("-: standard input can be read only once")},
        {{A, QStringLiteral("-j"), QStringLiteral("0")},
         QStringLiteral("-j: takes a whole number from 1 to 256, not '0'")},
        {{A, QStringLiteral("--width"), QStringLiteral("5000")},
         QStringLiteral("--width: takes a whole number from 10 to 300, not '5000'")},
        {{A, QStringLiteral("--width")}, QStringLiteral("--width: needs a value")},
        {{A, QStringLiteral("--frobnicate")},
         QStringLiteral("--frobnicate: unknown option (see --help)")},
        {{A, QStringLiteral("--help=yes")}, QStringLiteral("--help: takes no value")},
        {{}, QStringLiteral("no picture given (see --help)")},
    };
    // An output named like a folder that a {name} makes is a folder too.
    ASSERT_TRUE(QDir(Folder.path()).mkpath(QStringLiteral("x/sub.txt")));
    // Each case prints exactly one prefixed line and nothing on standard output.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Arguments.join(' ').toStdString());
        const ConverterRun run = RunConverter(c.Arguments);
        EXPECT_EQ(run.Status, 2);
        EXPECT_TRUE(run.Out.isEmpty());
        EXPECT_EQ(run.Err, (QStringLiteral("tessaglyph-convert: ") + c.Error + '\n').toUtf8());
    }
    // Nothing was written anywhere.
    EXPECT_EQ(QDir(Folder.path()).entryList(QDir::Files | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("a.png"), QStringLiteral("b.bmp"),
                           QStringLiteral("c.jpg"), QStringLiteral("plain")}));
}

TEST_F(ConvertBatch, StandardInputIsReadByItsContent) {
    const QByteArray png = ReadBytes(A);
    ConverterRun run =
        RunWithInput({QStringLiteral("-"), QStringLiteral("--width"), QStringLiteral("20")}, png);
    ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
    // Standard input is recognised by its bytes: the PNG on "-" gives the same as the file itself.
    EXPECT_EQ(run.Out, Alone(A, {QStringLiteral("--width"), QStringLiteral("20")}));

    // Beside files, into its own file named "stdin".
    run = RunWithInput({C, QStringLiteral("-"), QStringLiteral("--output-dir"), Folder.path(),
                        QStringLiteral("-f"), QStringLiteral("txt")},
                       ReadBytes(B));
    ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
    // In a batch, "-" writes to a file named "stdin" in the output folder.
    EXPECT_TRUE(ReadBytes(Path(QStringLiteral("stdin.txt"))).startsWith(Alone(B)));

    // Bytes that are no picture, and no bytes at all, each fail with status 1 and one error line
    // for "-".
    for (const QByteArray& input : {QByteArray("not a picture"), QByteArray()}) {
        run = RunWithInput({QStringLiteral("-")}, input);
        EXPECT_EQ(run.Status, 1);
        EXPECT_TRUE(run.Out.isEmpty());
        EXPECT_TRUE(run.Err.startsWith("tessaglyph-convert: -: ")) << run.Err.data();
        EXPECT_EQ(run.Err.count('\n'), 1);
    }
}

TEST_F(ConvertBatch, ProgressOnATerminalOnly) {
    if (QStandardPaths::findExecutable(QStringLiteral("script")).isEmpty())
        GTEST_SKIP() << "script (bsdutils) is not installed";
    // script gives the converter a terminal for standard error (and output).
    QProcess script;
    // The command runs under the shell that script starts, so each path is put in single quotes.
    const QString command = QStringLiteral("'%1' '%2' '%3' -o '%4' -j 1")
                                .arg(Convert, A, C, Path(QStringLiteral("{name}.txt")));
    script.start(QStringLiteral("script"),
                 {QStringLiteral("-qec"), command, QStringLiteral("/dev/null")});
    ASSERT_TRUE(script.waitForFinished(60000));
    EXPECT_EQ(script.exitCode(), 0);
    const QByteArray shown = script.readAllStandardOutput();
    // On a terminal a counter is shown for each picture, 1/2 then 2/2.
    EXPECT_TRUE(shown.contains("tessaglyph-convert: 1/2 ")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("tessaglyph-convert: 2/2 ")) << shown.toStdString();
    // The line is cleared at the end.
    EXPECT_TRUE(shown.endsWith("\r\x1b[K")) << shown.toStdString();
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("c.txt"))));
}

// A file this user may not read, among readable ones.
TEST_F(ConvertBatch, AnUnreadablePictureIsOneLine) {
    // Changing to another user needs root, setpriv and a user named nobody; otherwise the test is
    // skipped.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run the converter as another user";
    if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        GTEST_SKIP() << "setpriv (util-linux) is not installed";
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr)
        GTEST_SKIP() << "the machine has no unprivileged user nobody";
    // The folder is made 0755 so nobody can reach A; the secret picture is 0600, so only its owner
    // may read it.
    ASSERT_EQ(::chmod(QFile::encodeName(Folder.path()).constData(), 0755), 0);
    const QString secret = Picture(QStringLiteral("secret.png"), Ramp(20, 20));
    ASSERT_EQ(::chmod(QFile::encodeName(secret).constData(), 0600), 0);
    QProcess process;
    // setpriv sets the real and effective user and group to nobody and clears the extra groups
    // before running the converter on A and the secret picture.
    process.start(QStringLiteral("setpriv"),
                  {QStringLiteral("--reuid=%1").arg(nobody->pw_uid),
                   QStringLiteral("--regid=%1").arg(nobody->pw_gid),
                   QStringLiteral("--clear-groups"), Convert, A, secret});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 1);
    // The unreadable file gives one line with the system's reason, and A is still converted to
    // standard output.
    EXPECT_EQ(process.readAllStandardError(),
              "tessaglyph-convert: " + secret.toUtf8() + ": cannot be read: Permission denied\n");
    EXPECT_EQ(process.readAllStandardOutput(), Alone(A));
}

TEST_F(ConvertBatch, ControlCharactersInTextOptionsAreRefused) {
    // Refused here: a C0 escape, a line break, a tab, DEL (U+007F) and the C1 control U+009B.
    const struct {
        QStringList Arguments;
        const char* Error;
    } cases[] = {
        {{QStringLiteral("--sentence"), QStringLiteral("\x1b]0;X\a")},
         "--sentence: holds the control character U+001B, which is refused"},
        {{QStringLiteral("--symbol"), QStringLiteral("\n")},
         "--symbol: holds the control character U+000A, which is refused"},
        {{QStringLiteral("--symbols"), QStringLiteral("ab\tc")},
         "--symbols: holds the control character U+0009, which is refused"},
        {{QStringLiteral("--custom"), QStringLiteral("a\x7f")},
         "--custom: holds the control character U+007F, which is refused"},
        {{QStringLiteral("--title"), QString(QChar(0x9b)) + QStringLiteral("2J")},
         "--title: holds the control character U+009B, which is refused"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Error);
        const ConverterRun run = RunConverter(QStringList{A} + c.Arguments);
        EXPECT_EQ(run.Status, 2);
        EXPECT_TRUE(run.Out.isEmpty());
        EXPECT_EQ(run.Err, QByteArray("tessaglyph-convert: ") + c.Error + "\n");
    }
}

TEST(Commands, VersionAndHelp) {
    // For both programs, --version's first line is the name followed by " (Tessaglyph) 1.72".
    // --help mentions --version and the exit statuses, and both exit with 0.
    for (const char* program : {"tessaglyph-convert", "tessaglyph-banner"}) {
        SCOPED_TRACE(program);
        const ConverterRun version = RunProgram(QString::fromLatin1(program), {"--version"});
        EXPECT_EQ(version.Status, 0);
        EXPECT_EQ(version.Out.left(version.Out.indexOf('\n')),
                  QByteArray(program) + " (Tessaglyph) 1.72");
        const ConverterRun help = RunProgram(QString::fromLatin1(program), {"--help"});
        EXPECT_EQ(help.Status, 0);
        EXPECT_TRUE(help.Out.contains("--version")) << help.Out.data();
        EXPECT_TRUE(help.Out.contains("Exit status:")) << help.Out.data();
    }
}

} // namespace
