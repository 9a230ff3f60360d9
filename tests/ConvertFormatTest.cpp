// The converter's output formats, run as the real program, against what the
// window writes.
#include "convert/Render.h"
#include "convert/Symbols.h"
#include "output/AnsiWriter.h"
#include "tests/TestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QPushButton>
#include <QStringDecoder>

namespace {

QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class ConvertFormatTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        Picture = WritePicture(QStringLiteral("ramp.png"), Ramp(12, 6));
    }
    QString Picture;
};

// The window saves each name through its file dialog and the converter writes the same picture
// under a parallel name; the two files must match byte for byte. The HTML name has two dots, so
// the type is read from the last extension.
TEST_F(ConvertFormatTest, HtmlAndTextAreWhatTheWindowWrites) {
    Open(Picture);
    // The second element is a one-based index into the dialog's name filters, so 1 picks the first
    // filter and 2 the second.
    for (const auto& [name, type] : {std::pair{"my.photo.htm", 1}, std::pair{"rows.txt", 2}}) {
        SCOPED_TRACE(name);
        // The window's copies go to a saves/ folder, apart from the converter's converted- files.
        const QString window = Path(QStringLiteral("saves/") + QString::fromUtf8(name));
        // Registered before the save button is clicked, because the click is what opens the dialog
        // this answers. It picks the filter and file name, accepts, and hands back the dialog's
        // result.
        Dialogs->Then([&window, type = type](QDialog& dialog) {
            auto& files = dynamic_cast<QFileDialog&>(dialog);
            // QList::value returns an empty string for an index out of range instead of failing,
            // so a missing filter selects nothing rather than crashing the test.
            files.selectNameFilter(files.nameFilters().value(type - 1));
            files.selectFile(window);
            static_cast<QDialog&>(files).accept();
            return files.result();
        });
        Form->ButtonSave->click();
        const QString converted = Path(QStringLiteral("converted-") + QString::fromUtf8(name));
        // The window's type follows the last use; the converter follows the
        // extension, and the title the output's name.
        const ConverterRun result = RunConverter({Picture, QStringLiteral("-o"), converted,
                                                  QStringLiteral("--title"), QStringLiteral("my")});
        // A failing status prints the converter's standard error with the assertion.
        ASSERT_EQ(result.Status, 0) << result.Err.data();
        // Without this check, two files that could not be read would both read as empty and still
        // compare equal.
        ASSERT_FALSE(ReadBytes(window).isEmpty());
        EXPECT_EQ(ReadBytes(converted), ReadBytes(window));
    }
}

// Each case sets the type with -f or --format, by the extension of -o, or by both. Text results
// are checked by their first bytes, and images are decoded and checked for format and size.
TEST_F(ConvertFormatTest, FormatsByOptionOrExtension) {
    // The expected image covers every cell of the 12 by 6 ramp: 12.8 times 12 is 153.6 and rounds
    // up to 154, and 12.8 times 6 is 76.8 and rounds up to 77.
    const double pitch = 8 * 1.6;
    const QSize cells(int(std::ceil(pitch * 12)), int(std::ceil(pitch * 6)));
    struct Case {
        QStringList Arguments; // after the picture
        const char* Output;    // empty: standard output
        QByteArray Starts;     // first bytes, or the image format
        bool Image;
    };
    // Format names are matched in any case ("RTF"). With no -f, .txt and .art both give the text
    // rows. When both are given, -f wins over the extension (png into a.art, jpeg into a.png). An
    // image with no -o goes to standard output.
    const Case cases[] = {
        {{QStringLiteral("-f"), QStringLiteral("html")}, "", "<HTML>\r\n", false},
        {{QStringLiteral("--format"), QStringLiteral("RTF")}, "", "{\\rtf1", false},
        {{}, "a.txt", "######", false},
        {{}, "a.art", "######", false},
        {{QStringLiteral("-f"), QStringLiteral("png")}, "a.art", "png", true},
        {{QStringLiteral("--background"), QStringLiteral("#0000FF")}, "a.bmp", "bmp", true},
        {{}, "a.jpeg", "jpeg", true},
        {{QStringLiteral("-f"), QStringLiteral("gif")}, "", "gif", true},
        {{QStringLiteral("-f"), QStringLiteral("jpg")}, "a.png", "jpeg", true},
    };
    for (const Case& c : cases) {
        QStringList arguments{Picture};
        arguments += c.Arguments;
        // An empty Output adds no -o, so the result is read from the captured standard output
        // instead of a file.
        const QString output = *c.Output ? Path(QString::fromUtf8(c.Output)) : QString();
        if (!output.isEmpty())
            arguments << QStringLiteral("-o") << output;
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const ConverterRun result = RunConverter(arguments);
        ASSERT_EQ(result.Status, 0) << result.Err.data();
        const QByteArray bytes = output.isEmpty() ? result.Out : ReadBytes(output);
        if (!c.Image) {
            EXPECT_TRUE(bytes.startsWith(c.Starts)) << bytes.left(40).data();
            continue;
        }
        // The reader gets the bytes through a buffer with no file name, so it judges the format
        // from the content. This is how a.art and a.png are shown to hold png and jpeg data.
        QBuffer buffer;
        buffer.setData(bytes);
        QImageReader reader(&buffer);
        // QImageReader reports lowercase names such as "jpeg", which is why both "-f jpg" and
        // a.jpeg expect "jpeg".
        EXPECT_EQ(reader.format(), c.Starts);
        const QImage image = reader.read();
        // Besides the format, the decoded size is compared with the full 154 by 77 grid worked out
        // above.
        EXPECT_EQ(image.size(), cells); // every cell, not the window's view
        // Only the case that sets a background checks a pixel, and it expects the bottom-right
        // pixel to be exactly the given blue.
        if (c.Arguments.contains(QStringLiteral("--background"))) {
            EXPECT_EQ(image.pixelColor(cells.width() - 1, cells.height() - 1), QColor(0, 0, 255));
        }
    }

    // Without format and output: the bare rows, as before.
    const ConverterRun bare = RunConverter({Picture});
    // The bare output has exactly six CRLF line ends, one for each row of the 6-high ramp, and
    // none of the "Created with" trailer that the txt type appends.
    ASSERT_EQ(bare.Status, 0);
    EXPECT_EQ(bare.Out.count("\r\n"), 6);
    EXPECT_FALSE(bare.Out.contains("Created with"));
}

// ANSI output must match BuildAnsi for the same rendering. Rows end in a reset and a bare LF with
// no CR, and a --background colour is passed through to BuildAnsi.
TEST_F(ConvertFormatTest, AnsiIsTheRowsInTheirColoursForATerminal) {
    // The expectation is built from a fresh Ramp(12, 6), the same pixels SetUp saved, so the
    // converter and BuildAnsi work from one picture.
    const QImage work = Ramp(12, 6);
    // false selects pick mode, and the first preset set is what the converter uses when no symbols
    // are given.
    const tg::ArtText art = tg::RenderArtText(work, tg::PresetSymbolSets().front(), false);
    const ConverterRun plain =
        RunConverter({Picture, QStringLiteral("-f"), QStringLiteral("ansi")});
    ASSERT_EQ(plain.Status, 0) << plain.Err.data();
    EXPECT_EQ(plain.Out, tg::BuildAnsi(work, art, std::nullopt));
    // The six rows each end in a reset followed by LF, and the next check makes sure no CR appears
    // anywhere.
    EXPECT_EQ(plain.Out.count("\x1b[0m\n"), 6);
    EXPECT_FALSE(plain.Out.contains('\r'));

    const QString out = Path(QStringLiteral("art.ans"));
    // "ANSI" in upper case together with a background and an .ans output file checks that the
    // option, not the extension, sets the type.
    const ConverterRun blue = RunConverter({Picture, QStringLiteral("--format"),
                                            QStringLiteral("ANSI"), QStringLiteral("--background"),
                                            QStringLiteral("#0000FF"), QStringLiteral("-o"), out});
    ASSERT_EQ(blue.Status, 0) << blue.Err.data();
    EXPECT_EQ(ReadBytes(out), tg::BuildAnsi(work, art, QColor(0, 0, 255)));

    const ConverterRun help = RunConverter({QStringLiteral("--help")});
    // The help text must list every accepted format on the option's line.
    EXPECT_TRUE(help.Out.contains("-f, --format html|txt|rtf|bmp|jpg|gif|png|ansi"));
}

TEST_F(ConvertFormatTest, BlockSymbolsInEveryTextType) {
    // Every gray from 0 to 255, so every symbol appears.
    const QImage work = Ramp(64, 4);
    // This test writes its own 64 by 4 picture instead of the fixture's ramp, so every symbol of
    // the five-symbol set is used.
    const QString picture = WritePicture(QStringLiteral("grays.png"), work);
    const QString blocks = QStringLiteral(u"█▓▒░ ");
    const tg::ArtText art = tg::RenderArtText(work, blocks, false);
    // The expected bare rows end every line with CRLF, including the last.
    const QByteArray rows =
        (art.Lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
    struct Case {
        const char* Format; // empty: the bare rows
        QList<QByteArray> Holds;
    };
    const Case cases[] = {
        {"", {rows}},
        {"txt", {rows, "\r\n\r\nCreated with "}},
        {"html",
         {"<META charset=\"utf-8\">", ">\xE2\x96\x88\xE2\x96\x88<", ">\xE2\x96\x93\xE2\x96\x93<",
          ">\xE2\x96\x92\xE2\x96\x92<", ">\xE2\x96\x91\xE2\x96\x91<"}},
        {"rtf", {"\\u9608?\\u9608?", "\\u9619?", "\\u9618?", "\\u9617?\\u9617?"}},
        {"ansi", {tg::BuildAnsi(work, art, std::nullopt)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Format);
        QStringList arguments{picture, QStringLiteral("--symbols"), blocks};
        if (*c.Format)
            arguments << QStringLiteral("-f") << QString::fromLatin1(c.Format);
        const ConverterRun run = RunConverter(arguments);
        ASSERT_EQ(run.Status, 0) << run.Err.data();
        for (const QByteArray& part : c.Holds)
            EXPECT_TRUE(run.Out.contains(part)) << part.data() << "\n" << run.Out.left(400).data();
        // Outside RTF, where '?' is only the escape fallback, any '?' would mean a symbol was
        // replaced because it could not be written.
        if (QByteArrayView(c.Format) != "rtf") {
            EXPECT_FALSE(run.Out.contains('?'));
        }
    }
}

TEST_F(ConvertFormatTest, CharactersOfSeveralCodePointsStayWhole) {
    // An emoji (two UTF-16 units) and a letter with a combining accent (two
    // code points) are one symbol each, picked and spelled whole.
    const QString picture = WritePicture(QStringLiteral("grays.png"), Ramp(64, 4));
    // The emoji is a surrogate pair in QString, and the accented letter is 'e' followed by a
    // combining mark.
    const QString emoji = QStringLiteral(u"\U0001F600"), accented = QStringLiteral(u"e\u0301");
    const QString symbols = emoji + accented + QLatin1Char(' ');
    for (const QStringList& step : {QStringList{QStringLiteral("--symbols"), symbols},
                                    QStringList{QStringLiteral("--sentence"), symbols}}) {
        // Each symbol string is run once with --symbols (pick mode) and once with --sentence.
        const bool sentence = step[0] == QLatin1String("--sentence");
        // svg is tried along with the text types because it is an image made of text elements.
        for (const char* format : {"", "txt", "html", "ansi", "svg"}) {
            SCOPED_TRACE(std::string(format) + (sentence ? " sentence" : " pick"));
            // UTF-8 is forced so the output can be decoded strictly and checked for errors.
            QStringList arguments{picture, QStringLiteral("--encoding"), QStringLiteral("utf-8")};
            arguments << step;
            if (*format)
                arguments << QStringLiteral("-f") << QString::fromLatin1(format);
            const ConverterRun run = RunConverter(arguments);
            ASSERT_EQ(run.Status, 0) << run.Err.data();
            QStringDecoder utf8(QStringDecoder::Utf8);
            // QStringDecoder does not fail on bad input; it records the problem, and hasError
            // reports it.
            const QString text = utf8(run.Out);
            EXPECT_FALSE(utf8.hasError());
            // Pick mode doubles each symbol in its cell; the sentence follows
            // one with a blank. An image of text gives a character of several
            // units a text element of its own.
            const QString pair = QByteArrayView(format) == "svg" ? QLatin1Char('>') + emoji + '<'
                                 : sentence                      ? emoji + QLatin1Char(' ')
                                                                 : emoji + emoji;
            EXPECT_TRUE(text.contains(pair)) << run.Out.left(300).data();
            EXPECT_TRUE(text.contains(accented));
            // No unit of a character is ever written alone.
            for (const QChar c : text) {
                // A high surrogate must be the emoji's first unit and a low one its second; any
                // other surrogate means a character's units were split apart.
                if (c.isSurrogate()) {
                    ASSERT_TRUE(c.isHighSurrogate() ? emoji.front() == c : emoji.back() == c);
                }
            }
        }
    }
}

// For each symbol set and encoding, the file must begin with the darkest cell, which is the first
// symbol doubled. A symbol the encoding cannot hold gives status 1, and an encoding name that is
// not accepted gives status 2.
TEST_F(ConvertFormatTest, EncodingOfTheRows) {
    struct Case {
        const char16_t* Symbols;
        const char* Encoding; // empty: the default
        int Status;
        QByteArray Cell; // the darkest cell
    };
    // With no --encoding, é gives the same bytes as the Windows-1252 row, while the block gives
    // several bytes per symbol, so the default depends on the symbols.
    const Case cases[] = {
        {u"é ", "", 0, "\xE9\xE9"},
        {u"é ", "utf-8", 0, "\xC3\xA9\xC3\xA9"},
        {u"é ", "Windows-1252", 0, "\xE9\xE9"},
        {u"█ ", "", 0, "\xE2\x96\x88\xE2\x96\x88"},
        {u"█ ", "windows-1252", 1, ""},
        {u"é ", "latin-1", 2, ""},
    };
    for (const Case& c : cases) {
        const QString symbols = QString::fromUtf16(c.Symbols);
        SCOPED_TRACE(symbols.toStdString() + " " + c.Encoding);
        for (const char* format : {"", "txt"}) {
            const QString output = Path(QStringLiteral("rows.out"));
            // The output is removed before each run, so a file left by an earlier case cannot
            // satisfy or upset the existence check.
            QFile::remove(output);
            QStringList arguments{Picture, QStringLiteral("--symbols"), symbols,
                                  QStringLiteral("-o"), output};
            if (*c.Encoding)
                arguments << QStringLiteral("--encoding") << QString::fromLatin1(c.Encoding);
            if (*format)
                arguments << QStringLiteral("-f") << QString::fromLatin1(format);
            const ConverterRun run = RunConverter(arguments);
            EXPECT_EQ(run.Status, c.Status) << run.Err.data();
            // A failed run must leave one prefixed error line and no output file, whether it
            // failed on encoding or on the encoding's name.
            if (c.Status != 0) {
                EXPECT_TRUE(run.Err.startsWith("tessaglyph-convert: ")) << run.Err.data();
                EXPECT_EQ(run.Err.count('\n'), 1);
                EXPECT_FALSE(QFile::exists(output));
                continue;
            }
            EXPECT_TRUE(ReadBytes(output).startsWith(c.Cell)) << ReadBytes(output).left(20).data();
        }
    }
    // --encoding must also appear in the help text.
    EXPECT_TRUE(RunConverter({QStringLiteral("--help")}).Out.contains("--encoding"));
}

TEST_F(ConvertFormatTest, BlockSymbolsAreDrawnInEveryImageType) {
    // A black picture gives every cell the full block, so the image is mostly
    // ink; a missing glyph (a box or "?") would leave most of it white.
    const QString black = WritePicture(QStringLiteral("black.png"), Solid(8, 4, Qt::black));
    // The type comes only from the output's extension; the check then decodes the result as an
    // image.
    for (const char* type : {"bmp", "png", "gif", "jpg"}) {
        SCOPED_TRACE(type);
        const QString output = Path(QStringLiteral("blocks.") + QString::fromLatin1(type));
        const ConverterRun run =
            RunConverter({black, QStringLiteral("--symbols"), QStringLiteral(u"█ "),
                          QStringLiteral("-o"), output});
        ASSERT_EQ(run.Status, 0) << run.Err.data();
        const QImage image(output);
        ASSERT_FALSE(image.isNull());
        qint64 ink = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ink += qGray(image.pixel(x, y)) < 128;
        // The area is computed as qint64. More than 60 percent ink is expected, since a full-block
        // glyph should cover most of each cell.
        EXPECT_GT(double(ink) / (qint64(image.width()) * image.height()), 0.6);
    }
}

TEST_F(ConvertFormatTest, BadValuesAreRefusedAndWriteNothing) {
    const QString output = Path(QStringLiteral("out.htm"));
    // Refused values are an unknown format, a colour name, a five-digit hex colour, a colour with
    // a trailing newline, and --title with no value.
    for (const QStringList& bad :
         {QStringList{QStringLiteral("-f"), QStringLiteral("pdf")},
          QStringList{QStringLiteral("--background"), QStringLiteral("blue")},
          QStringList{QStringLiteral("--background"), QStringLiteral("#12345")},
          QStringList{QStringLiteral("--background"), QStringLiteral("#FF0000\n")},
          QStringList{QStringLiteral("--title")}}) {
        SCOPED_TRACE(bad.join(' ').toStdString());
        const ConverterRun result =
            RunConverter(QStringList{Picture, QStringLiteral("-o"), output} + bad);
        EXPECT_EQ(result.Status, 2);
        EXPECT_TRUE(result.Err.startsWith("tessaglyph-convert: ")) << result.Err.data();
        // The output path is checked after each refusal to make sure nothing was written to it,
        // not even an empty file.
        EXPECT_FALSE(QFile::exists(output));
    }
}

TEST_F(ConvertFormatTest, AnOutputLinkThatLoopsIsRefusedAndStaysALink) {
    // a.txt -> b.txt -> a.txt, and c.txt -> c.txt.
    const QString a = Path(QStringLiteral("a.txt")), b = Path(QStringLiteral("b.txt"));
    const QString c = Path(QStringLiteral("c.txt"));
    // QFile::link(target, name) makes name point to target, so this line and the next build the
    // loop a -> b -> a, and the third makes c point to itself.
    ASSERT_TRUE(QFile::link(b, a));
    ASSERT_TRUE(QFile::link(a, b));
    ASSERT_TRUE(QFile::link(c, c));
    for (const QString& output : {a, c}) {
        SCOPED_TRACE(output.toStdString());
        const ConverterRun run = RunConverter({Picture, QStringLiteral("-o"), output});
        EXPECT_EQ(run.Status, 1);
        // The whole standard error must be exactly one line: the prefix, then the picture, then
        // the reason naming the output path.
        EXPECT_EQ(run.Err, "tessaglyph-convert: " + Picture.toUtf8() + ": Cannot create file " +
                               output.toUtf8() + "\n");
        // A refused output is left as the link it was, not replaced by a regular file.
        EXPECT_TRUE(QFileInfo(output).isSymLink());
    }
    // A link to a file that does not exist yet is followed, as before.
    const QString target = Path(QStringLiteral("target.txt"));
    const QString link = Path(QStringLiteral("link.txt"));
    // The link points to a file that does not exist yet; writing through it must create the target
    // and leave the link in place.
    ASSERT_TRUE(QFile::link(target, link));
    EXPECT_EQ(RunConverter({Picture, QStringLiteral("-o"), link}).Status, 0);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    // The converted content arrives in the target, which shows the link was followed.
    EXPECT_FALSE(ReadBytes(target).isEmpty());
}

} // namespace
