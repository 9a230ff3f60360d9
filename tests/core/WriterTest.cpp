// The widget-free writers: names, HTML, rich text, images and the wallpaper
// commands.
#include "common/AppError.h"
#include "common/TextCodec.h"
#include "convert/ArtSession.h"
#include "convert/ArtStyle.h"
#include "output/ArtDocument.h"
#include "output/HtmlWriter.h"
#include "output/ImageWriter.h"
#include "output/OutputTypes.h"
#include "output/PrintPage.h"
#include "output/RtfWriter.h"
#include "output/Wallpaper.h"
#include "tests/core/CoreSupport.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <cstring>
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace {

TEST(SaveNames, ExtensionRuleAndTitle) {
    struct Case {
        const char* Name;
        const char* Extension;
        const char* Replaced;
        const char* Title;
    };
    const Case cases[] = {
        {"picture.jpg", ".htm", "picture.htm", "picture"},
        {"my.photo.jpg", ".txt", "my.photo.txt", "my"},
        {"notes", ".rtf", "notes.rtf", ""},
        {"", ".htm", ".htm", ""},
        {".hidden", ".png", ".png", ""},
        {"/some.dir/file", ".gif", "/some.dir/file.gif", ""},
        {"C:\\a.b\\name", ".bmp", "C:\\a.b\\name.bmp", ""},
        {"/saves/result.htm", ".htm", "/saves/result.htm", "result"},
    };
    // ReplaceExtension works on the file-name part only: a dot in a directory does not count, a
    // name without a dot gets the extension appended, and ".hidden" is replaced whole. TitleOf is
    // the file name up to its first dot ("my.photo.jpg" gives "my"), and empty when the name has
    // no dot.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(tg::ReplaceExtension(QString::fromUtf8(c.Name), QString::fromUtf8(c.Extension)),
                  QString::fromUtf8(c.Replaced));
        EXPECT_EQ(tg::TitleOf(QString::fromUtf8(c.Name)), QString::fromUtf8(c.Title));
    }
    // Save types are numbered; type 1 writes ".htm" and type 7 ".png".
    EXPECT_EQ(tg::SaveTypeExtension(1), QStringLiteral(".htm"));
    EXPECT_EQ(tg::SaveTypeExtension(7), QStringLiteral(".png"));
}

TEST(Html, ColorDigits) {
    // Each channel becomes two uppercase hex digits, zero-padded, so 10 gives "0A".
    EXPECT_EQ(tg::ColorToHtml(255, 255, 255), QStringLiteral("#FFFFFF"));
    EXPECT_EQ(tg::ColorToHtml(0, 128, 10), QStringLiteral("#00800A"));
    EXPECT_EQ(tg::ColorToHtml(QColor(171, 205, 239)), QStringLiteral("#ABCDEF"));
}

// Fills the caption and site every page shares, so each test passes only the working image, the
// rows and the title.
tg::HtmlPage Page(const QImage& work, const QStringList& lines, const QString& title) {
    tg::HtmlPage page;
    page.Work = work;
    page.Lines = lines;
    page.Title = title;
    page.Caption = QStringLiteral("Tessaglyph 1.72");
    page.Site = QStringLiteral("https://tessaglyph.org");
    return page;
}

TEST(Html, EmptyWorkingImageGivesTheSixteenLineFrame) {
    // An empty working image still gives the full 16-line frame, with an empty title and the code
    // page as charset.
    const QStringList lines = tg::BuildHtml(Page(QImage(), {}, QString()));
    ASSERT_EQ(lines.size(), 16);
    EXPECT_EQ(lines[1], QStringLiteral("<HEAD><META charset=\"windows-1252\">"));
    EXPECT_EQ(lines[2], QStringLiteral("<TITLE>ASCII Art - </TITLE>"));
    EXPECT_EQ(lines[3], QStringLiteral("<META name=\"keywords\" content=\"ascii,,ascii ,graphics,"
                                       "ascii graphics,ascii text\">"));
    EXPECT_EQ(lines[7], QStringLiteral("<BODY>\n"));
    EXPECT_EQ(lines[12], QStringLiteral("</font></pre></td></tr></table>\n"));
    EXPECT_EQ(lines[15], QStringLiteral("</HTML>"));
    const QByteArray bytes = tg::LinesToBytes(lines);
    EXPECT_TRUE(bytes.contains("<BODY>\n\r\n"));
    EXPECT_TRUE(bytes.endsWith("</HTML>\r\n"));
}

TEST(Html, EveryValueIsEscapedAndCellsPastTheLineGiveNothing) {
    const QImage work(3, 1, QImage::Format_RGB888);
    // A cell "<&", a cell "\">" and a short line that ends inside the second.
    QImage colours = work;
    colours.fill(QColor(1, 2, 3));
    const QStringList rows{QStringLiteral("<&\">")};
    tg::HtmlPage page = Page(colours, rows, QStringLiteral("<script>\"x\"&"));
    page.Caption = QStringLiteral("A<b>");
    page.Site = QStringLiteral("x\"><i>");
    const QStringList lines = tg::BuildHtml(page);
    // The 16 frame lines plus one line for the single row of cells.
    ASSERT_EQ(lines.size(), 17);
    EXPECT_EQ(lines[2],
              QStringLiteral("<TITLE>ASCII Art - &lt;script&gt;&quot;x&quot;&amp;</TITLE>"));
    // The expected line puts two characters in each cell, escaped inside a font element in the
    // cell's colour. The third cell lies past the end of the row and gives an empty element.
    EXPECT_EQ(lines[12], QStringLiteral("<font color=#010203>&lt;&amp;</font>"
                                        "<font color=#010203>&quot;&gt;</font>"
                                        "<font color=#010203></font>"));
    EXPECT_EQ(lines[14], QStringLiteral("<p align=center>Created with <a href=x&quot;&gt;&lt;i&gt;>"
                                        "<font size=2><b>A&lt;b&gt;</b></font></a>\n"));
    // No raw tag from the title, caption or site may survive anywhere on the page.
    for (const QString& line : lines)
        EXPECT_FALSE(line.contains(QLatin1String("<script")) ||
                     line.contains(QLatin1String("<i>")));
}

TEST(Html, TheCharsetNamesTheBytes) {
    // A page whose every character fits the code page keeps its bytes; any
    // other character makes the whole page UTF-8, and the META says which.
    struct Case {
        const char* Name;
        const char* Row;
        const char* Title;
        const char* Charset;
        QByteArray Cell;
        QByteArray TitleLine;
    };
    // In the first case every character fits the code page and the page's bytes are code page
    // bytes. Box drawing moves the whole page to UTF-8. In the last case only the title leaves the
    // code page, and that alone switches the page, rows included.
    const Case cases[] = {
        {"code page", "\xc3\xa9\xe2\x82\xac", "caf\xc3\xa9", "windows-1252",
         "<font color=#000000>\xe9\x80</font>", "<TITLE>ASCII Art - caf\xe9</TITLE>"},
        {"blocks", "\xe2\x96\x88\xe2\x96\x93", "x", "utf-8",
         "<font color=#000000>\xe2\x96\x88\xe2\x96\x93</font>", "<TITLE>ASCII Art - x</TITLE>"},
        {"title alone", "\xc3\xa9\xc3\xa9", "\xd0\x96", "utf-8",
         "<font color=#000000>\xc3\xa9\xc3\xa9</font>", "<TITLE>ASCII Art - \xd0\x96</TITLE>"},
    };
    QImage work(1, 1, QImage::Format_RGB888);
    work.fill(Qt::black);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const QStringList lines =
            tg::BuildHtml(Page(work, {QString::fromUtf8(c.Row)}, QString::fromUtf8(c.Title)));
        EXPECT_EQ(
            lines[1],
            QStringLiteral("<HEAD><META charset=\"%1\">").arg(QString::fromLatin1(c.Charset)));
        // The same page goes through the "html" output type with a document built by a lambda
        // called on the spot. Its bytes must hold the cell and title in the encoding the charset
        // named.
        const QByteArray bytes = tg::BuildOutput(*tg::OutputTypeNamed(QStringLiteral("html")),
                                                 [&] {
                                                     tg::ArtDocument document;
                                                     document.Work = work;
                                                     document.Lines = {QString::fromUtf8(c.Row)};
                                                     document.Title = QString::fromUtf8(c.Title);
                                                     document.Caption =
                                                         QStringLiteral("Tessaglyph 1.72");
                                                     return document;
                                                 }())
                                     .Bytes;
        EXPECT_TRUE(bytes.contains(c.Cell)) << bytes.toStdString();
        EXPECT_TRUE(bytes.contains(c.TitleLine)) << bytes.toStdString();
    }
}

// Writes the RTF into a temporary folder, runs the external converter to HTML, waits up to 20
// seconds and returns its output. If the converter cannot run, the output is empty and the checks
// on it fail. The folder is removed on return.
QString RunUnrtf(const QByteArray& rtf) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("t.rtf"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(rtf);
    file.close();
    QProcess reader;
    reader.start(QStringLiteral("unrtf"), {QStringLiteral("--html"), path});
    EXPECT_TRUE(reader.waitForFinished(20000));
    return QString::fromUtf8(reader.readAllStandardOutput());
}

TEST(Rtf, RowsFontAndSpecialCharactersSurviveARealReader) {
    QFont font(QStringLiteral("Liberation Mono"), 11);
    font.setBold(true);
    const QStringList rows{QStringLiteral("{a}\\b"), QString::fromUtf8("caf\xc3\xa9 \xe2\x82\xac"),
                           QString::fromUtf8("\xd0\x96 end")};
    const QByteArray rtf = tg::BuildRtf(rows, font, QColor(200, 0, 0));
    // The header declares code page 1252.
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252"));
    // RTF font sizes count half points, so 11 points is written as 22.
    EXPECT_TRUE(rtf.contains("\\fs22"));
    // The colour table entry for the text colour.
    EXPECT_TRUE(rtf.contains("\\red200\\green0\\blue0"));
    EXPECT_TRUE(rtf.contains("\\u233\\'e9"));
    EXPECT_TRUE(rtf.contains("\\u1046?"));

    const QString html = RunUnrtf(rtf);
    EXPECT_TRUE(html.contains(QLatin1String("{a}\\b"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QLatin1String("Liberation Mono")));
    EXPECT_TRUE(html.contains(QLatin1String("<b>")));
    // unrtf writes what lies above 127 as entities: the code page's own
    // characters and one beyond it arrive as they were.
    EXPECT_TRUE(html.contains(QLatin1String("caf&eacute; &euro;"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QLatin1String("&#1046; end")));
    // "end" must appear exactly once, so the converter shows each escaped character once and does
    // not also print its fallback.
    EXPECT_EQ(html.count(QLatin1String("end")), 1);
}

// A picture of many colours: a hue sweep over a gray ramp.
QImage Sweep(int width, int height) {
    // The hue sweeps across the columns and the value rises down the rows, so nearly every pixel
    // has its own colour.
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y, QColor::fromHsv(x * 359 / width, 255, 55 + y * 200 / height));
    return image;
}

// The format follows the extension, whatever its case, and four extensions all write JPEG.
TEST(Images, EveryFormatReadsBackWithItsSize) {
    QTemporaryDir folder;
    const QImage picture = Sweep(37, 23);
    struct Case {
        const char* Name;
        QByteArray Format;
    };
    const Case cases[] = {{"a.bmp", "bmp"},  {"a.JPG", "jpeg"}, {"a.jpeg", "jpeg"},
                          {"a.jpe", "jpeg"}, {"a.jif", "jpeg"}, {"a.gif", "gif"},
                          {"a.png", "png"},  {"a.tiff", "tiff"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = folder.filePath(QString::fromUtf8(c.Name));
        tg::SaveImage(picture, path);
        QImageReader reader(path);
        // The reader judges by content, so the check is on what was written, not on the file name.
        reader.setDecideFormatFromContent(true);
        EXPECT_EQ(reader.format(), c.Format);
        EXPECT_EQ(reader.read().size(), picture.size());
        // A second reader of the headers agrees on the size.
        QProcess file;
        file.start(QStringLiteral("file"), {QStringLiteral("-b"), path});
        ASSERT_TRUE(file.waitForFinished(10000));
        const QString told =
            QString::fromUtf8(file.readAllStandardOutput()).remove(QLatin1Char(' '));
        EXPECT_TRUE(told.contains(QStringLiteral("37x23")) ||
                    (told.contains(QStringLiteral("width=37")) &&
                     told.contains(QStringLiteral("height=23"))))
            << told.toStdString();
    }
    // No extension, an empty one, an unknown one, or a dot only in a directory name must throw and
    // must not leave a file behind.
    for (const char* name : {"a", "a.", "a.xyz", "dir.png/a"}) {
        SCOPED_TRACE(name);
        const QString path = folder.filePath(QString::fromUtf8(name));
        try {
            tg::SaveImage(picture, path);
            ADD_FAILURE() << "no error";
        } catch (const tg::AppError& error) {
            EXPECT_EQ(error.Message(), QStringLiteral("Cannot save image: unknown file type"));
        }
        EXPECT_FALSE(QFile::exists(path));
    }
}

TEST(Images, GifKeepsFewColoursExactlyAndReducesManyWell) {
    // Few colours (the usual case: a background and some glyph colours) stay exact.
    QImage few(16, 16, QImage::Format_RGB888);
    for (int x = 0; x < 16; ++x)
        for (int y = 0; y < 16; ++y)
            few.setPixelColor(x, y, QColor(x * 16, y * 16, (x + y) * 8));
    // At most 256 colours are present, so the GIF must keep every pixel exactly: the mean
    // difference is 0.
    QImage back = QImage::fromData(tg::EncodeGif(few), "GIF");
    ASSERT_EQ(back.size(), few.size());
    EXPECT_EQ(MeanDifference(back, few), 0.0);

    // Thousands of colours fall to 256 with a small error: a fixed 6 x 6 x 6
    // cube would miss this sweep by about 10 a channel.
    const QImage many = Sweep(200, 100);
    back = QImage::fromData(tg::EncodeGif(many), "GIF");
    ASSERT_EQ(back.size(), many.size());
    EXPECT_LT(MeanDifference(back, many), 6.0);
}

// Normalises decoded images to RGB32, so output from different encoders compares pixel by pixel.
QImage QtDecoded(const QByteArray& bytes) {
    return QImage::fromData(bytes).convertToFormat(QImage::Format_RGB32);
}

// Encodes with Qt's own writer into memory, for comparison with the program's encoders.
QByteArray QtEncoded(const QImage& image, const QByteArray& format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, format).write(image);
    return bytes;
}

TEST(Images, OwnEncodersWriteWhatQtsWrite) {
    // BMP and JPEG byte for byte, PNG pixel for pixel, for the formats the
    // bitmaps come in, odd widths (BMP pads its rows) and other resolutions.
    struct Case {
        const char* Name;
        QImage Image;
    };
    QImage dense = Sweep(37, 23).convertToFormat(QImage::Format_RGB32);
    dense.setDotsPerMeterX(5000);
    dense.setDotsPerMeterY(3937);
    const Case cases[] = {
        {"rgb32", Sweep(37, 23).convertToFormat(QImage::Format_RGB32)},
        {"rgb888", Sweep(38, 5).convertToFormat(QImage::Format_RGB888)},
        {"one pixel", Sweep(1, 1).convertToFormat(QImage::Format_RGB32)},
        {"wide", Sweep(301, 2).convertToFormat(QImage::Format_RGBX8888)},
        {"resolution", dense},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // BMP and JPEG must match Qt's bytes exactly. PNG is compared by decoded pixels and by its
        // dots-per-metre, since its compressed bytes may differ.
        for (const QByteArray format : {"bmp", "jpeg"})
            EXPECT_EQ(tg::EncodeImage(c.Image, format), QtEncoded(c.Image, format))
                << format.data();
        const QByteArray png = tg::EncodeImage(c.Image, "png");
        EXPECT_EQ(QtDecoded(png), QtDecoded(QtEncoded(c.Image, "png")));
        EXPECT_EQ(QImage::fromData(png).dotsPerMeterX(), c.Image.dotsPerMeterX());
    }
    // Transparency and palettes stay with Qt's encoders.
    QImage clear(4, 4, QImage::Format_ARGB32);
    clear.fill(QColor(10, 20, 30, 40));
    EXPECT_EQ(QImage::fromData(tg::EncodeImage(clear, "png")).pixel(1, 1), clear.pixel(1, 1));
}

TEST(Images, DrawnStripsAreTheWholeBitmap) {
    // Cells cross the strips' edges (a strip is about 4 MB of pixels), and
    // BMP asks for its strips bottom first.
    tg::ArtDocument document;
    document.Work = Sweep(320, 24);
    // The art is rendered with ten classic symbols over the sweep.
    const tg::ArtText art = tg::RenderArtText(document.Work, QStringLiteral("@%#*+=-:. "), false);
    document.Art = &art;
    document.Back = QColor(20, 40, 60);
    const QImage whole = tg::ArtBitmap(document);
    const tg::StripImage strips = tg::ArtStrips(document);
    ASSERT_EQ(QSize(strips.Width, strips.Height), whole.size());
    // The strip bitmap must match the whole bitmap in size and be taller than one strip, so at
    // least one strip boundary is crossed.
    ASSERT_GT(strips.Height, tg::StripRows(strips.Width));
    for (const QByteArray format : {"png", "bmp", "gif"}) {
        SCOPED_TRACE(format.data());
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // GIF output written from strips must equal the GIF of the whole bitmap byte for byte; PNG
        // and BMP must decode to the whole bitmap.
        ASSERT_TRUE(tg::WriteImage(buffer, strips, format));
        if (format == "gif")
            EXPECT_EQ(bytes, tg::EncodeGif(whole));
        else
            EXPECT_EQ(QtDecoded(bytes), whole);
    }
}

TEST(Images, EveryStyleDrawsTheSamePixelsInStrips) {
    // The styles of one character a cell draw on their own grid, with and
    // without cell backgrounds; strips of a few rows cut through every cell.
    tg::ArtSession session;
    // The picture is taken at 48 cells across; every style then renders from the same working
    // image.
    session.TakePicture(Sweep(48, 40), QSize(), 48);
    for (const tg::ArtStyle& style : tg::ArtStyles()) {
        for (const bool cellBack : {true, false}) {
            SCOPED_TRACE(testing::Message() << style.Name << " cell backgrounds " << cellBack);
            session.SetStyle(style);
            tg::StyleOptions options;
            options.CellBack = cellBack;
            session.SetStyleOptions(options);
            const tg::ArtText art = session.Render();
            tg::ArtDocument document;
            document.Work = session.WorkImage();
            document.Art = &art;
            document.Back = QColor(20, 40, 60);
            const QImage whole = tg::ArtBitmap(document);
            const tg::StripImage strips = tg::ArtStrips(document);
            ASSERT_EQ(QSize(strips.Width, strips.Height), whole.size());
            // Strip heights of 5 and 13 rows are read at every offset and compared with the same
            // rows cut from the whole bitmap.
            for (const int rows : {5, 13}) {
                for (int top = 0; top < strips.Height; top += rows) {
                    // The last strip is clamped to the rows left: were the height 100, 13-row
                    // strips would end with top 91 and n 9.
                    const int n = std::min(rows, strips.Height - top);
                    ASSERT_EQ(strips.Strip(top, n), whole.copy(0, top, whole.width(), n))
                        << "rows " << top << " to " << top + n;
                }
            }
        }
    }
}

TEST(Images, GifPaletteIsExactForFewColoursInAnyOrderOfArrival) {
    // 256 colours are kept exactly, whatever their order, and the same
    // pixels give the same file.
    QImage forward(256, 2, QImage::Format_RGB32), backward = forward;
    for (int x = 0; x < 256; ++x)
        for (int y = 0; y < 2; ++y) {
            // Column x has colour (x, 255 - x, 7x mod 256), so all 256 columns are distinct. The
            // backward image holds the same colours in mirror order.
            forward.setPixel(x, y, qRgb(x, 255 - x, (x * 7) & 255));
            backward.setPixel(255 - x, y, qRgb(x, 255 - x, (x * 7) & 255));
        }
    const QByteArray gif = tg::EncodeGif(forward);
    EXPECT_EQ(QtDecoded(gif), forward);
    EXPECT_EQ(QtDecoded(tg::EncodeGif(backward)), backward);
    // Encoding the same pixels twice must give identical bytes.
    EXPECT_EQ(tg::EncodeGif(forward), gif);
    // One colour more and the palette is reduced.
    forward.setPixel(0, 1, qRgb(1, 2, 3));
    EXPECT_NE(QtDecoded(tg::EncodeGif(forward)), forward);
    // A width of 70000 does not fit GIF's 16-bit dimensions, and the encoder must return no bytes.
    EXPECT_TRUE(tg::EncodeGif(QImage(70000, 1, QImage::Format_RGB32)).isEmpty());
}

// The pixels of a GIF as giflib decodes them.
QImage GiflibDecoded(const QByteArray& bytes) {
    // A read cursor over the bytes, handed to giflib as its user data.
    struct Source {
        const QByteArray* Bytes;
        qsizetype At = 0;
    } source{&bytes};
    const auto read = [](GifFileType* gif, GifByteType* to, int length) {
        auto* from = static_cast<Source*>(gif->UserData);
        // Copies at most what is left and advances the cursor, returning fewer bytes than asked at
        // the end.
        const int n = int(std::min<qsizetype>(length, from->Bytes->size() - from->At));
        std::memcpy(to, from->Bytes->constData() + from->At, size_t(n));
        from->At += n;
        return n;
    };
    int error = 0;
    GifFileType* gif = DGifOpen(&source, read, &error);
    // A file giflib cannot open gives a null image, which fails any comparison.
    if (gif == nullptr)
        return {};
    QImage image;
    // Only a file of exactly one frame is decoded, through the global colour table; anything else
    // leaves the image null.
    if (DGifSlurp(gif) == GIF_OK && gif->ImageCount == 1) {
        const SavedImage& frame = gif->SavedImages[0];
        const ColorMapObject* map = gif->SColorMap;
        image = QImage(gif->SWidth, gif->SHeight, QImage::Format_RGB32);
        for (int y = 0; y < gif->SHeight; ++y)
            for (int x = 0; x < gif->SWidth; ++x) {
                const GifColorType c = map->Colors[frame.RasterBits[y * gif->SWidth + x]];
                image.setPixel(x, y, qRgb(c.Red, c.Green, c.Blue));
            }
    }
    // The giflib state is closed whether or not decoding succeeded.
    DGifCloseFile(gif, &error);
    return image;
}

TEST(Images, GifCodesDecodeToTheSamePixels) {
    // The LZW codes through every code width, table clears mid-row and long
    // runs, for palettes of 1 to 256 colours, read back by two decoders.
    const auto picture = [](int width, int height, int colours, int runs) {
        QImage image(width, height, QImage::Format_RGB32);
        quint32 state = 12345;
        int colour = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // A linear congruential step. About once in runs pixels, a new colour index below
                // colours is drawn; with runs 1, every pixel draws.
                state = state * 1103515245u + 12345u;
                if ((state >> 16) % quint32(runs) == 0)
                    colour = int((state >> 8) % quint32(colours));
                // Each index maps to its own RGB value, so the number of distinct colours equals
                // the indexes drawn.
                image.setPixel(x, y, qRgb(colour, 255 - colour, (colour * 37) & 255));
            }
        return image;
    };
    struct Case {
        const char* Name;
        QImage Image;
    };
    const Case cases[] = {
        {"one colour", picture(9, 7, 1, 1)},
        {"two colours", picture(33, 5, 2, 1)},
        {"five colours, long runs", picture(517, 130, 5, 300)},
        {"256 colours, noise", picture(640, 400, 256, 1)},
        {"256 colours, short runs", picture(1001, 300, 256, 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const QByteArray gif = tg::EncodeGif(c.Image);
        EXPECT_EQ(QtDecoded(gif), c.Image);
        // Qt's decoder and giflib must both read exactly the original pixels.
        EXPECT_EQ(GiflibDecoded(gif), c.Image);
    }
}

TEST(Images, GifPixelsTakeTheirNearestPaletteColour) {
    // Colours from every part of the cube, far more than 256: each pixel's
    // colour in the file is the palette's nearest to its own, green weighing
    // most, red least (2, 4, 3), as the palette's own colours were chosen.
    const QImage image = Noise(200, 100, QImage::Format_RGB32, 99,
                               [](int, int, quint32 random) { return QRgb(random >> 8); });
    const QByteArray gif = tg::EncodeGif(image);
    const QImage back = GiflibDecoded(gif);
    ASSERT_EQ(back.size(), image.size());
    // The palette: the colour table after the 13 bytes of the header.
    ASSERT_EQ(uchar(gif[10]) & 0x87, 0x87);
    std::vector<QRgb> palette;
    for (int i = 0; i < 256; ++i)
        palette.push_back(
            qRgb(uchar(gif[13 + 3 * i]), uchar(gif[14 + 3 * i]), uchar(gif[15 + 3 * i])));
    const auto distance = [](QRgb a, QRgb b) {
        const int dr = qRed(a) - qRed(b), dg = qGreen(a) - qGreen(b), db = qBlue(a) - qBlue(b);
        // Squared channel differences weighted 2, 4 and 3 for red, green and blue.
        return 2 * dr * dr + 4 * dg * dg + 3 * db * db;
    };
    int wrong = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            int nearest = std::numeric_limits<int>::max();
            for (const QRgb entry : palette)
                nearest = std::min(nearest, distance(pixel, entry));
            // A pixel counts as wrong when its written colour is farther from it than the nearest
            // palette entry. A tie between entries is accepted, since the distances are equal.
            wrong += distance(pixel, back.pixel(x, y)) != nearest;
        }
    EXPECT_EQ(wrong, 0);
}

TEST(Html, BytesMadeFromTheCellsAreTheLinesBytes) {
    // The page's bytes, made straight from the cells, in every encoding the
    // lines would take: ASCII, escapes, the code page, code page bytes that
    // read as UTF-8 ("\u00C3\u00A9" in one cell), UTF-8 for blocks and for
    // characters of several code points, a title alone outside the code
    // page; and the cells of a style with their backgrounds.
    struct Case {
        const char* Name;
        const char* Symbols;
        const char* Title;
    };
    const Case cases[] = {
        {"ascii", "@%#*+=-:. ", "photo"},
        {"escapes", "<&\">", "a&b"},
        {"code page", "\xc3\xa9\xe2\x82\xac\xc3\xb1 ", "caf\xc3\xa9"},
        {"reads as UTF-8", "\xc3\x83\xc2\xa9", "x"},
        {"blocks", "\xe2\x96\x88\xe2\x96\x93\xe2\x96\x92 ", "x"},
        {"clusters",
         "e\xcc\x81\xf0\x9f\x99\x82"
         "a",
         "x"},
        {"title alone", "#. ", "\xd0\x96"},
    };
    const QImage work = Sweep(90, 40).convertToFormat(QImage::Format_RGB888);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The classic render uses each case's symbols, so the page's lines take the encoding that
        // case is meant to test.
        const tg::ArtText art = tg::RenderArtText(work, QString::fromUtf8(c.Symbols), false);
        tg::HtmlPage page = Page(work, art.Lines, QString::fromUtf8(c.Title));
        page.Art = &art;
        const QByteArray bytes = tg::BuildHtmlBytes(page);
        // Building the bytes straight from the cells must give what encoding the built lines
        // would.
        EXPECT_EQ(bytes, tg::LinesToBytes(tg::BuildHtml(page)));
        // The charset names the encoding the bytes read back in.
        EXPECT_EQ(bytes.contains("charset=\"utf-8\""),
                  tg::DetectTextFormat(bytes).Encoding == tg::TextEncoding::Utf8);
    }
    tg::ArtSession session;
    session.TakePicture(Sweep(60, 40), QSize(), 30);
    session.SetStyle(*tg::ArtStyleNamed(QStringLiteral("blocks")));
    const tg::ArtText blocks = session.Render();
    ASSERT_FALSE(blocks.Bg.isNull());
    tg::HtmlPage page = Page(blocks.Fg, blocks.Lines, QStringLiteral("blocks"));
    // Cells of the blocks style carry backgrounds, and the direct path must match the line path
    // for them too.
    page.Art = &blocks;
    EXPECT_EQ(tg::BuildHtmlBytes(page), tg::LinesToBytes(tg::BuildHtml(page)));
}

TEST(Print, PictureFitsThePageKeepingItsProportions) {
    // The picture is scaled to fit and centred. 200x100 in 1000x1000 scales by 5 to 1000x500, at y
    // 250. 100x400 at (10, 20) scales by 2.5 to 250x1000, at x 10 + 375 = 385.
    EXPECT_EQ(tg::FitRect(QSize(200, 100), QRect(0, 0, 1000, 1000)), QRect(0, 250, 1000, 500));
    EXPECT_EQ(tg::FitRect(QSize(100, 400), QRect(10, 20, 1000, 1000)), QRect(385, 20, 250, 1000));
    // An empty size gives an empty rectangle.
    EXPECT_TRUE(tg::FitRect(QSize(), QRect(0, 0, 10, 10)).isEmpty());
}

TEST(Wallpaper, DesktopDetection) {
    struct Case {
        const char* Current;
        const char* Session;
        tg::Desktop Expected;
    };
    const Case cases[] = {
        {"ubuntu:GNOME", "", tg::Desktop::Gnome},
        {"GNOME", "", tg::Desktop::Gnome},
        {"KDE", "", tg::Desktop::Kde},
        {"XFCE", "", tg::Desktop::Xfce},
        {"MATE", "", tg::Desktop::Mate},
        {"X-Cinnamon", "", tg::Desktop::Cinnamon},
        {"", "plasma", tg::Desktop::Kde},
        {"", "xfce", tg::Desktop::Xfce},
        {"LXQt", "", tg::Desktop::Lxqt},
        {"", "LXDE", tg::Desktop::Lxde},
        {"sway", "", tg::Desktop::Unknown},
        {"", "", tg::Desktop::Unknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Current);
        QProcessEnvironment environment;
        // Only non-empty values are inserted, so an empty case means the variable is absent.
        if (*c.Current)
            environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QString::fromUtf8(c.Current));
        if (*c.Session)
            environment.insert(QStringLiteral("DESKTOP_SESSION"), QString::fromUtf8(c.Session));
        // XDG_CURRENT_DESKTOP is matched by its parts ("ubuntu:GNOME" gives Gnome), else
        // DESKTOP_SESSION is tried ("plasma" gives Kde). Names matching neither give Unknown.
        EXPECT_EQ(tg::DetectDesktop(environment), c.Expected);
    }
}

TEST(Wallpaper, CommandsHandedToEachDesktop) {
    std::vector<tg::DesktopCommand> run;
    // Records every command instead of running it. A listing query ("-l") is answered with three
    // properties, two of which end in last-image.
    tg::SetCommandRunner([&run](const tg::DesktopCommand& command) {
        run.push_back(command);
        if (command.Arguments.contains(QStringLiteral("-l")))
            return QByteArray("/backdrop/screen0/monitorHDMI-1/workspace0/last-image\n"
                              "/backdrop/screen0/monitorHDMI-1/workspace0/image-style\n"
                              "/backdrop/screen0/monitoreDP-1/workspace1/last-image\n");
        return QByteArray();
    });
    // No wallpaper setter of bare window managers is installed.
    tg::SetProgramFinder([](const QString&) { return false; });
    // The path holds a space, which the URI form percent-encodes.
    const QString path = QStringLiteral("/opt/My Art/wallpaper.bmp");
    const QString uri = QStringLiteral("file:///opt/My%20Art/wallpaper.bmp");
    const auto gsettings = [](const char* schema, const char* key, const QString& value) {
        return tg::DesktopCommand{
            QStringLiteral("gsettings"),
            {QStringLiteral("set"), QString::fromUtf8(schema), QString::fromUtf8(key), value}};
    };
    const auto xfconf = [&path](const char* property) {
        return tg::DesktopCommand{QStringLiteral("xfconf-query"),
                                  {QStringLiteral("-c"), QStringLiteral("xfce4-desktop"),
                                   QStringLiteral("-p"), QString::fromUtf8(property),
                                   QStringLiteral("-s"), path}};
    };
    struct Case {
        tg::Desktop Kind;
        std::vector<tg::DesktopCommand> Expected;
    };
    // Gnome sets both the light and dark URI; Mate takes the plain path. Xfce first lists its
    // properties, then sets each ending in last-image, skipping the image-style one.
    const Case cases[] = {
        {tg::Desktop::Gnome,
         {gsettings("org.gnome.desktop.background", "picture-uri", uri),
          gsettings("org.gnome.desktop.background", "picture-uri-dark", uri)}},
        {tg::Desktop::Cinnamon, {gsettings("org.cinnamon.desktop.background", "picture-uri", uri)}},
        {tg::Desktop::Mate, {gsettings("org.mate.background", "picture-filename", path)}},
        {tg::Desktop::Kde, {{QStringLiteral("plasma-apply-wallpaperimage"), {path}}}},
        {tg::Desktop::Xfce,
         {{QStringLiteral("xfconf-query"),
           {QStringLiteral("-c"), QStringLiteral("xfce4-desktop"), QStringLiteral("-l")}},
          xfconf("/backdrop/screen0/monitorHDMI-1/workspace0/last-image"),
          xfconf("/backdrop/screen0/monitoreDP-1/workspace1/last-image")}},
        {tg::Desktop::Lxqt,
         {{QStringLiteral("pcmanfm-qt"), {QStringLiteral("--set-wallpaper=") + path}}}},
        {tg::Desktop::Unknown, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.Kind));
        run.clear();
        // Only a desktop nothing can be asked on answers false.
        EXPECT_EQ(tg::SetDesktopWallpaper(path, c.Kind), c.Kind != tg::Desktop::Unknown);
        QStringList seen;
        for (const tg::DesktopCommand& command : run)
            seen << command.Program + QLatin1Char(' ') + command.Arguments.join(QLatin1Char('|'));
        // The whole command sequence must match, order included; on failure the commands seen are
        // printed one per line.
        EXPECT_TRUE(run == c.Expected) << seen.join(QLatin1Char('\n')).toStdString();
    }

    // An unknown desktop: feh on X11, swaybg (left running) on Wayland, where
    // they are installed.
    const struct {
        const char* Installed;
        bool Wayland;
        std::vector<tg::DesktopCommand> Expected;
    } bare[] = {
        {"feh",
         false,
         {{QStringLiteral("feh"),
           {QStringLiteral("--no-fehbg"), QStringLiteral("--bg-fill"), path}}}},
        {"swaybg",
         true,
         {{QStringLiteral("swaybg"),
           {QStringLiteral("-m"), QStringLiteral("fill"), QStringLiteral("-i"), path},
           true}}},
        {"feh", true, {}},
        {"swaybg", false, {}},
        {"", false, {}},
    };
    for (const auto& c : bare) {
        SCOPED_TRACE(std::string(c.Installed) + (c.Wayland ? " wayland" : " x11"));
        run.clear();
        tg::SetProgramFinder(
            [&c](const QString& program) { return program == QLatin1String(c.Installed); });
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin"));
        // The presence of WAYLAND_DISPLAY is what selects Wayland.
        if (c.Wayland)
            environment.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-0"));
        EXPECT_EQ(tg::SetDesktopWallpaper(path, tg::Desktop::Unknown, environment),
                  !c.Expected.empty());
        EXPECT_TRUE(run == c.Expected);
    }
    // Empty functions clear both hooks, so the recorder and the finder do not carry into later
    // tests.
    tg::SetProgramFinder({});
    tg::SetCommandRunner({});
}

} // namespace
