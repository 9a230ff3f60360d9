// Reading picture files of every kind into 24-bit colour.
#include "convert/Picture.h"
#include "convert/PngDecode.h"
#include "convert/Resample.h"
#include "tests/core/CoreSupport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <cstdio>
#include <gif_lib.h>
#include <jpeglib.h>
#include <libheif/heif.h>
#include <vector>
#include <zlib.h>

namespace {

// Each test gets its own temporary folder; Write and WriteBytes put files there and return their
// paths. The folder and its files go when the fixture is destroyed.
class PictureFiles : public ::testing::Test {
protected:
    QString Write(const QString& name, const QImage& image, const char* format = nullptr) {
        const QString path = Folder.filePath(name);
        // With no format given, QImageWriter takes the format from the file's suffix.
        QImageWriter writer(path, format);
        EXPECT_TRUE(writer.write(image))
            << name.toStdString() << ": " << writer.errorString().toStdString();
        return path;
    }
    QString WriteBytes(const QString& name, const QByteArray& bytes) {
        const QString path = Folder.filePath(name);
        // The QFile closes as the function returns, so the bytes are on disk before the caller
        // loads the path.
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    QTemporaryDir Folder;
};

// A picture whose left half is red and right half blue.
QImage Halves(QImage::Format format) {
    // The picture is built as RGB32 and then converted, so each test can ask for any pixel format
    // of the same picture. Columns 0 to 3 are red, 4 to 7 blue.
    QImage image(8, 4, QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            image.setPixel(x, y, x < 4 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
    return image.convertToFormat(format);
}

void ExpectRgb(const QImage& image, int x, int y, QRgb expected, int tolerance = 0) {
    // Every loaded image must be RGB888. A failed ASSERT here ends only this helper, not the test.
    ASSERT_EQ(image.format(), QImage::Format_RGB888);
    const QRgb c = image.pixel(x, y);
    EXPECT_NEAR(qRed(c), qRed(expected), tolerance) << x << "," << y;
    EXPECT_NEAR(qGreen(c), qGreen(expected), tolerance) << x << "," << y;
    EXPECT_NEAR(qBlue(c), qBlue(expected), tolerance) << x << "," << y;
}

QByteArray LittleEndian(quint32 value, int bytes) {
    // The low byte comes first: LittleEndian(54, 4) gives the bytes 54, 0, 0, 0.
    QByteArray out;
    for (int i = 0; i < bytes; ++i)
        out += char((value >> (8 * i)) & 0xFF);
    return out;
}

} // namespace

TEST_F(PictureFiles, EveryFormatAndPixelFormatArrivesAsRgb888) {
    struct Case {
        const char* Name;
        QImage::Format Format;
        const char* Writer;
        int Tolerance;
    };
    // Tolerance is 0 for lossless formats. The JPEG (40) and WebP (60) cases allow the colour
    // error of lossy coding at the checked corners.
    const Case cases[] = {
        {"colour.png", QImage::Format_RGB32, nullptr, 0},
        {"paletted.png", QImage::Format_Indexed8, nullptr, 0},
        {"rgb48.png", QImage::Format_RGBX64, nullptr, 0},
        {"picture.bmp", QImage::Format_RGB888, nullptr, 0},
        {"picture.jpg", QImage::Format_RGB32, nullptr, 40},
        {"picture.tif", QImage::Format_RGB32, "tiff", 0},
        {"picture.webp", QImage::Format_RGB32, "webp", 60},
        {"picture.ppm", QImage::Format_RGB32, "ppm", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const tg::PictureLoad load = tg::LoadPicture(Write(c.Name, Halves(c.Format), c.Writer));
        ASSERT_TRUE(load.Ok()) << load.Error.toStdString();
        EXPECT_EQ(load.Image.size(), QSize(8, 4));
        // Two corners are checked, 0,0 in the red half and 7,3 in the blue half.
        ExpectRgb(load.Image, 0, 0, qRgb(255, 0, 0), c.Tolerance);
        ExpectRgb(load.Image, 7, 3, qRgb(0, 0, 255), c.Tolerance);
    }
}

TEST_F(PictureFiles, GrayAndBlackAndWhitePictures) {
    QImage mono(8, 2, QImage::Format_Mono);
    // Index 0 is black and 1 is white. fill(0) makes every pixel black and the loop whitens
    // columns 4 to 7 of row 0.
    mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    mono.fill(0);
    for (int x = 4; x < 8; ++x)
        mono.setPixel(x, 0, 1);
    QImage gray(4, 1, QImage::Format_Grayscale8);
    gray.fill(77);
    QImage gray16(4, 1, QImage::Format_Grayscale16);
    gray16.fill(QColor(200, 200, 200));
    for (const QString& path : {Write("mono.png", mono), Write("mono.pbm", mono, "pbm"),
                                Write("mono.wbmp", mono, "wbmp")}) {
        SCOPED_TRACE(path.toStdString());
        const tg::PictureLoad load = tg::LoadPicture(path);
        ASSERT_TRUE(load.Ok()) << load.Error.toStdString();
        ExpectRgb(load.Image, 0, 0, qRgb(0, 0, 0));
        ExpectRgb(load.Image, 7, 0, qRgb(255, 255, 255));
    }
    ExpectRgb(tg::LoadPicture(Write("gray.pgm", gray, "pgm")).Image, 1, 0, qRgb(77, 77, 77));
    // The 16-bit gray is allowed one step of rounding.
    ExpectRgb(tg::LoadPicture(Write("gray16.png", gray16)).Image, 1, 0, qRgb(200, 200, 200), 1);
}

TEST_F(PictureFiles, TransparencyIsCompositedOnWhite) {
    QImage image(4, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(0, 0, 0, 0));     // transparent
    image.setPixel(1, 0, qRgba(255, 0, 0, 255)); // opaque red
    image.setPixel(2, 0, qRgba(0, 0, 0, 128));   // half black
    image.setPixel(3, 0, qRgba(0, 0, 255, 0));   // transparent blue
    const tg::PictureLoad load = tg::LoadPicture(Write("alpha.png", image));
    ASSERT_TRUE(load.Ok());
    ExpectRgb(load.Image, 0, 0, qRgb(255, 255, 255));
    ExpectRgb(load.Image, 1, 0, qRgb(255, 0, 0));
    // Half black over white: alpha 128 leaves 255 × (255 − 128) / 255 ≈ 127 of the white.
    ExpectRgb(load.Image, 2, 0, qRgb(127, 127, 127), 1);
    // A fully transparent pixel comes out white whatever colour it holds.
    ExpectRgb(load.Image, 3, 0, qRgb(255, 255, 255));
}

TEST_F(PictureFiles, TargaFromItsBytes) {
    // An uncompressed 24-bit TGA of 2 x 1 pixels, bottom-up, blue green red.
    QByteArray tga(18, '\0');
    // In the 18-byte Targa header, byte 2 is the image type, bytes 12 to 15 are width and height
    // in little-endian order, and byte 16 is the bits per pixel.
    tga[2] = 2;
    tga[12] = 2;
    tga[14] = 1;
    tga[16] = 24;
    tga += QByteArray("\x00\x00\xFF\xFF\x00\x00", 6); // red, blue
    // A Targa 2.0 footer: eight zero bytes for its two offsets, then the signature with its
    // closing NUL, 18 bytes.
    tga += QByteArray(8, '\0') + QByteArray("TRUEVISION-XFILE.", 18);
    const tg::PictureLoad load = tg::LoadPicture(WriteBytes("picture.tga", tga));
    ASSERT_TRUE(load.Ok()) << load.Error.toStdString();
    ExpectRgb(load.Image, 0, 0, qRgb(255, 0, 0));
    ExpectRgb(load.Image, 1, 0, qRgb(0, 0, 255));
}

TEST_F(PictureFiles, OrientationTagTurnsThePictureUpright) {
    const QString path = Folder.filePath("turned.tif");
    QImageWriter writer(path, "tiff");
    writer.setTransformation(QImageIOHandler::TransformationRotate90);
    ASSERT_TRUE(writer.write(Halves(QImage::Format_RGB32)));
    const tg::PictureLoad load = tg::LoadPicture(path);
    ASSERT_TRUE(load.Ok());
    // The 8 x 4 picture was stored with a quarter-turn transformation; it loads as 4 x 8.
    EXPECT_EQ(load.Image.size(), QSize(4, 8));
    ExpectRgb(load.Image, 0, 0, qRgb(255, 0, 0)); // the red half is now on top
    ExpectRgb(load.Image, 0, 7, qRgb(0, 0, 255));
}

TEST_F(PictureFiles, JpegsArriveAsQtsReaderGivesThemInEveryOrientation) {
    // A picture of distinct, smooth colours, so any misplaced pixel shows.
    QImage picture(37, 23, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 7, y * 11, (x + y) * 3));
    QByteArray plain;
    {
        QBuffer buffer(&plain);
        buffer.open(QIODevice::WriteOnly);
        // Quality 90, encoded into memory; the Exif segments are spliced into these bytes below.
        ASSERT_TRUE(picture.save(&buffer, "JPEG", 90));
    }
    // Exif segments in both byte orders, with the tag after another one, in
    // the thumbnail's directory, of the wrong type, or beside an XMP segment.
    const auto u16 = [](bool little, int v) {
        return little ? QByteArray(1, char(v & 0xFF)) + char(v >> 8)
                      : QByteArray(1, char(v >> 8)) + char(v & 0xFF);
    };
    const auto u32 = [&](bool little, int v) {
        return little ? u16(little, v & 0xFFFF) + u16(little, v >> 16)
                      : u16(little, v >> 16) + u16(little, v & 0xFFFF);
    };
    // One 12-byte directory entry: tag, type, a count of 1, the 16-bit value, and two zero bytes
    // that pad the value field to four bytes.
    const auto entry = [&](bool little, int tag, int type, int value) {
        return u16(little, tag) + u16(little, type) + u32(little, 1) + u16(little, value) +
               QByteArray(2, '\0');
    };
    // A JPEG marker segment: 0xFF, the marker, then a big-endian length that counts its own two
    // bytes plus the data.
    const auto segment = [](char marker, const QByteArray& data) {
        return QByteArray("\xFF") + marker + char((data.size() + 2) >> 8) +
               char((data.size() + 2) & 0xFF) + data;
    };
    // An APP1 segment made of the Exif header, the byte-order mark, 42, and an offset of 8 to the
    // first directory. After these come the entry count, the entries, and the offset of the next
    // directory, where 0 means none.
    const auto exif = [&](bool little, const QByteArray& entries, int count, int next = 0) {
        return segment('\xE1', QByteArray("Exif\0\0", 6) + (little ? "II" : "MM") +
                                   u16(little, 0x2A) + u32(little, 8) + u16(little, count) +
                                   entries + u32(little, next));
    };
    struct Case {
        std::string Name;
        QByteArray Segments;
    };
    std::vector<Case> cases;
    // Sixteen cases, orientations 1 to 8 in both byte orders. Their names, such as "MM 6", are
    // four characters long, which the check in the loop relies on.
    for (const bool little : {false, true})
        for (int orientation = 1; orientation <= 8; ++orientation)
            cases.push_back({(little ? "II " : "MM ") + std::to_string(orientation),
                             exif(little, entry(little, 0x0112, 3, orientation), 1)});
    cases.push_back({"after another tag",
                     exif(true, entry(true, 0x010F, 2, 0) + entry(true, 0x0112, 3, 6), 2)});
    // Type 4 is a 32-bit value.
    cases.push_back({"wrong type", exif(false, entry(false, 0x0112, 4, 6), 1)});
    // 9 is past the eight orientations.
    cases.push_back({"out of range", exif(false, entry(false, 0x0112, 3, 9), 1)});
    // The first directory has no entries and a next offset of 14 (8, plus 2 for the count, plus 4
    // for the offset). That offset leads to a second directory whose one entry asks for
    // orientation 8.
    const QByteArray thumbnail = QByteArray("Exif\0\0MM", 8) + u16(false, 0x2A) + u32(false, 8) +
                                 u16(false, 0) + u32(false, 14) + u16(false, 1) +
                                 entry(false, 0x0112, 3, 8) + u32(false, 0);
    cases.push_back({"in the thumbnail's directory", segment('\xE1', thumbnail)});
    cases.push_back({"then XMP", exif(false, entry(false, 0x0112, 3, 6), 1) +
                                     segment('\xE1', "http://ns.adobe.com/xap/1.0/\0<x/>")});
    // The count claims 3 entries but only one follows, so the directory runs past the segment's
    // end.
    cases.push_back({"cut short", exif(false, entry(false, 0x0112, 3, 6), 3)});
    // The markers past the first megabyte, behind large metadata.
    QByteArray metadata;
    // Twenty APP2 segments of 65000 bytes, about 1.3 MB in all, push the Exif segment past the
    // first megabyte.
    for (int i = 0; i < 20; ++i)
        metadata += segment('\xE2', QByteArray(65000, char('a' + i)));
    cases.push_back(
        {"behind a megabyte of metadata", metadata + exif(true, entry(true, 0x0112, 3, 6), 1)});
    int turned = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = WriteBytes(QStringLiteral("o%1.jpg").arg(turned++),
                                        plain.left(2) + c.Segments + plain.mid(2));
        QImageReader reader(path);
        reader.setAutoTransform(true);
        // Only the sixteen orientation cases have four-character names. For them, Qt's reader
        // reports no transformation exactly when the orientation is 1.
        if (c.Name.size() == 4) {
            EXPECT_EQ(reader.transformation() == QImageIOHandler::TransformationNone,
                      c.Name.back() == '1');
        }
        // Qt's reader with auto-transform is the reference for every case, damaged ones included:
        // the loader must turn the picture exactly when and how Qt does.
        const QImage expected = reader.read().convertToFormat(QImage::Format_RGB888);
        const tg::PictureLoad load = tg::LoadPicture(path);
        ASSERT_TRUE(load.Ok()) << load.Error.toStdString();
        EXPECT_EQ(load.Image, expected);
        // FullSize is the upright size, the same as the reference's.
        EXPECT_EQ(load.FullSize, expected.size());
    }
    // Gray JPEGs arrive in colour; a cut-off file keeps what was decoded.
    const QString gray = Write("gray.jpg", picture.convertToFormat(QImage::Format_Grayscale8));
    const tg::PictureLoad load = tg::LoadPicture(gray);
    ASSERT_TRUE(load.Ok());
    EXPECT_EQ(load.Image, QImageReader(gray).read().convertToFormat(QImage::Format_RGB888));
    const QString cut = WriteBytes("cut.jpg", plain.left(400));
    const tg::PictureLoad partial = tg::LoadPicture(cut);
    // The first 400 bytes load exactly when Qt's reader gets an image out of them.
    EXPECT_EQ(partial.Ok(), !QImageReader(cut).read().isNull());
}

TEST_F(PictureFiles, MultiFrameFilesGiveTheirFirstFrame) {
    const QString path = Folder.filePath("two.gif");
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.toLocal8Bit().constData(), false, &error);
    ASSERT_NE(gif, nullptr);
    // Index 0 is red and index 1 is blue.
    GifColorType colours[2] = {{255, 0, 0}, {0, 0, 255}};
    ColorMapObject* map = GifMakeMapObject(2, colours);
    EGifSetGifVersion(gif, true);
    // A 2 x 2 screen that uses this two-colour map as its global map.
    ASSERT_EQ(EGifPutScreenDesc(gif, 2, 2, 1, 0, map), GIF_OK);
    // Two frames cover the whole screen, the first all index 0 and the second all index 1.
    for (GifPixelType index : {GifPixelType(0), GifPixelType(1)}) {
        ASSERT_EQ(EGifPutImageDesc(gif, 0, 0, 2, 2, false, nullptr), GIF_OK);
        GifPixelType line[2] = {index, index};
        for (int y = 0; y < 2; ++y)
            ASSERT_EQ(EGifPutLine(gif, line, 2), GIF_OK);
    }
    ASSERT_EQ(EGifCloseFile(gif, &error), GIF_OK);
    GifFreeMapObject(map);
    const tg::PictureLoad load = tg::LoadPicture(path);
    ASSERT_TRUE(load.Ok()) << load.Error.toStdString();
    // Red at 1,1 shows the first frame was taken, not the last.
    ExpectRgb(load.Image, 1, 1, qRgb(255, 0, 0));
}

TEST_F(PictureFiles, UnreadableAndAbsurdFilesAreRefusedWithAMessage) {
    // The message names only the file, not its folder.
    EXPECT_EQ(tg::LoadPicture(Folder.filePath("missing.png")).Error,
              "Cannot read picture missing.png");
    EXPECT_FALSE(tg::LoadPicture(WriteBytes("garbage.png", "not a picture at all")).Ok());
    EXPECT_FALSE(tg::LoadPicture(WriteBytes("empty.jpg", QByteArray())).Ok());
    // The header reads, the pixels do not: the same wording as any other.
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(Ramp(64, 64).save(&buffer, "PNG"));
    }
    // Half the PNG keeps its header readable but loses pixels. The message then carries no reason,
    // unlike the size checks further down.
    EXPECT_EQ(tg::LoadPicture(WriteBytes("cut.png", png.left(png.size() / 2))).Error,
              "Cannot read picture cut.png");

    // A bitmap header that claims 60000 x 60000 pixels and holds none.
    QByteArray bmp = "BM" + LittleEndian(54, 4) + LittleEndian(0, 4) + LittleEndian(54, 4);
    // A 40-byte info header: width and height of 60000, one plane, 24 bits per pixel, and 24 zero
    // bytes for the remaining fields. The file ends there.
    bmp += LittleEndian(40, 4) + LittleEndian(60000, 4) + LittleEndian(60000, 4) +
           LittleEndian(1, 2) + LittleEndian(24, 2) + QByteArray(24, '\0');
    const tg::PictureLoad huge = tg::LoadPicture(WriteBytes("huge.bmp", bmp));
    EXPECT_FALSE(huge.Ok());
    EXPECT_TRUE(huge.Error.startsWith("Cannot read picture huge.bmp")) << huge.Error.toStdString();
    // A refused picture leaves Image null.
    EXPECT_TRUE(huge.Image.isNull());
}

TEST_F(PictureFiles, HundredMegapixelPhotos) {
    // 10000 x 10000 is 100 megapixels, 300 MB as RGB888, twice the 50-megapixel bound that the
    // interlaced and whole-decoded pictures further down meet.
    QImage big(10000, 10000, QImage::Format_RGB888);
    big.fill(QColor(10, 120, 230));
    const tg::PictureLoad load = tg::LoadPicture(Write("big.png", big));
    ASSERT_TRUE(load.Ok()) << load.Error.toStdString();
    EXPECT_EQ(load.Image.size(), QSize(10000, 10000));
    ExpectRgb(load.Image, 9999, 9999, qRgb(10, 120, 230));
}

TEST_F(PictureFiles, ReducedScaleJpegKeepsTheFullSize) {
    QImage photo(2400, 1600, QImage::Format_RGB32);
    photo.fill(QColor(90, 90, 90));
    const QString path = Write("photo.jpg", photo);
    // 2400 / 300 = 8, so the JPEG is decoded at an eighth, 300 x 200, while FullSize keeps the
    // stored size.
    const tg::PictureLoad load = tg::LoadPicture(path, 300);
    ASSERT_TRUE(load.Ok());
    EXPECT_EQ(load.FullSize, QSize(2400, 1600));
    EXPECT_EQ(load.Image.size(), QSize(300, 200)); // decoded at an eighth
    // Without the second argument the full size comes back.
    EXPECT_EQ(tg::LoadPicture(path).Image.size(), QSize(2400, 1600));
}

namespace {

// An uncompressed 24-bit Targa of the given size (bottom-up, blue green red),
// the pixel at x, y of colour (x, y, 7).
QByteArray Targa(int width, int height) {
    QByteArray tga(18, '\0');
    tga[2] = 2;
    tga[12] = char(width & 0xFF);
    tga[13] = char(width >> 8);
    tga[14] = char(height & 0xFF);
    tga[15] = char(height >> 8);
    tga[16] = 24;
    // Rows go from height − 1 down to 0, as the format stores them bottom-up, in blue, green, red
    // order.
    for (int row = height - 1; row >= 0; --row)
        for (int x = 0; x < width; ++x)
            tga += QByteArray("\x07", 1) + char(row) + char(x);
    return tga + QByteArray(8, '\0') + QByteArray("TRUEVISION-XFILE.", 18);
}

// An Exif segment with the one orientation tag, put right after the start.
QByteArray WithOrientation(const QByteArray& jpeg, int orientation) {
    QByteArray exif = QByteArray("Exif\0\0MM\0\x2A\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0", 25);
    // The orientation goes in as one byte after the 25 fixed bytes, and six zero bytes close the
    // segment's data.
    exif += char(orientation);
    exif += QByteArray(6, '\0');
    // The length counts its own two bytes.
    const QByteArray segment = QByteArray("\xFF\xE1") + char((exif.size() + 2) >> 8) +
                               char((exif.size() + 2) & 0xFF) + exif;
    return jpeg.left(2) + segment + jpeg.mid(2);
}

QByteArray Encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A format that cannot be written fails the test without stopping it.
    EXPECT_TRUE(image.save(&buffer, format));
    return bytes;
}

// A progressive JPEG of a gray gradient whose scans are the given script:
// the DC scan, then the AC coefficients one scan each, up to acScans.
QByteArray ProgressiveJpeg(int acScans) {
    const int width = 64, height = 48;
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the output buffer itself and reports its size; the buffer is copied into a
    // QByteArray and freed below.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // jpeg_set_defaults resets the scan script, so the script is set after it.
    jpeg_set_defaults(&info);
    std::vector<jpeg_scan_info> scans;
    // The DC scan: all three components, coefficient 0 only, no successive approximation.
    scans.push_back({3, {0, 1, 2, 0}, 0, 0, 0, 0});
    for (int i = 0; i < acScans; ++i) {
        // Scan i covers component i % 3 and coefficient 1 + (i / 3) % 63. After 3 × 63 = 189 scans
        // every AC coefficient of every component has been sent once, and bit counts these rounds.
        const int component = i % 3;
        const int coefficient = 1 + (i / 3) % 63;
        const int bit = i / (3 * 63);
        // First the coefficient's high bits, then refinements of one bit.
        const int high = 10 - bit;
        // Round 0 sends bits from 10 upward (Ah 0, Al 10), and round 1 refines bit 9 (Ah 10, Al
        // 9). For example, i = 190 gives component 1, coefficient 1, round 1, so Ah 10 and Al 9.
        scans.push_back(
            {1, {component, 0, 0, 0}, coefficient, coefficient, bit == 0 ? 0 : high + 1, high});
    }
    // The vector outlives every call that reads the script.
    info.scan_info = scans.data();
    info.num_scans = int(scans.size());
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(width * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = (unsigned char)(x * 4);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QByteArray bytes(reinterpret_cast<const char*>(buffer), qsizetype(size));
    std::free(buffer);
    return bytes;
}

} // namespace

TEST_F(PictureFiles, TargaFilesAreCheckedFromTheirOwnHeader) {
    // Whole files read as Qt's reader gives them (it reads no run-length
    // coded ones); one whose header claims more pixels than it holds is
    // refused.
    for (const QSize size : {QSize(120, 80), QSize(3, 200)}) {
        SCOPED_TRACE(size.width());
        const QString path = WriteBytes(QStringLiteral("p%1.tga").arg(size.width()),
                                        Targa(size.width(), size.height()));
        const tg::PictureLoad load = tg::LoadPicture(path);
        ASSERT_TRUE(load.Ok()) << load.Error.toStdString();
        EXPECT_EQ(load.Image.size(), size);
        EXPECT_EQ(load.Image, QImageReader(path).read().convertToFormat(QImage::Format_RGB888));
        // The pixel at 0,5 holds (0, 5, 7), so the bottom-up rows arrive in the right order.
        ExpectRgb(load.Image, 0, 5, qRgb(0, 5, 7));
    }
    QByteArray claim = Targa(2, 1).left(18);
    // Bytes 12 to 15 are cleared, then the high bytes of width and height are set.
    claim[12] = claim[13] = claim[14] = claim[15] = 0;
    claim[13] = claim[15] = 0x20; // 8192 x 8192
    // One megabyte of pixel bytes, against the 8192 × 8192 × 3 = 201,326,592 that the header asks
    // for.
    claim +=
        QByteArray(1 << 20, '\x40') + QByteArray(8, '\0') + QByteArray("TRUEVISION-XFILE.", 18);
    EXPECT_EQ(tg::LoadPicture(WriteBytes("claim.tga", claim)).Error,
              "Cannot read picture claim.tga: the file is too short for its pixels");
}

TEST_F(PictureFiles, ShortBitmapsAndAnymapsAreRefusedBeforeDecoding) {
    // Both are scaled to 300 x 200, so half a file cuts well into the pixels.
    const QByteArray bmp = Encoded(Halves(QImage::Format_RGB888).scaled(300, 200), "BMP");
    const QByteArray ppm = Encoded(Halves(QImage::Format_RGB888).scaled(300, 200), "PPM");
    struct Case {
        const char* Name;
        QByteArray Bytes;
        bool Ok;
    };
    // The text P3 anymap holds its two pixels and loads. The P2 one claims 3000 x 3000 samples but
    // holds three, and meets the same refusal as the binary halves.
    const Case cases[] = {
        {"whole.bmp", bmp, true},
        {"short.bmp", bmp.left(bmp.size() / 2), false},
        {"whole.ppm", ppm, true},
        {"short.ppm", ppm.left(ppm.size() / 2), false},
        {"text.ppm", "P3\n2 1\n255\n255 0 0 0 0 255\n", true},
        {"shorttext.pgm", "P2\n3000 3000\n255\n1 2 3\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const tg::PictureLoad load = tg::LoadPicture(WriteBytes(c.Name, c.Bytes));
        EXPECT_EQ(load.Ok(), c.Ok) << load.Error.toStdString();
        if (!c.Ok) {
            EXPECT_EQ(load.Error, QStringLiteral("Cannot read picture %1: the file is too short "
                                                 "for its pixels")
                                      .arg(QLatin1String(c.Name)));
        }
    }
}

TEST_F(PictureFiles, ReducedScaleJpegTakesItsFactorFromTheUprightSize) {
    // Stored 2400 x 300, upright 300 x 2400: the upright width is the target's.
    QImage photo(2400, 300, QImage::Format_RGB32);
    for (int x = 0; x < photo.width(); ++x)
        for (int y = 0; y < photo.height(); ++y)
            photo.setPixel(x, y, qRgb(x % 256, y % 256, (x / 10) % 256));
    // Orientation 6 is a quarter turn, so the upright picture is 300 wide and a request of 300
    // needs no reduction.
    const QString path = WriteBytes("turned.jpg", WithOrientation(Encoded(photo, "JPEG"), 6));
    const tg::PictureLoad load = tg::LoadPicture(path, 300);
    ASSERT_TRUE(load.Ok()) << load.Error.toStdString();
    EXPECT_EQ(load.FullSize, QSize(300, 2400));
    EXPECT_EQ(load.Image.size(), QSize(300, 2400)); // not an eighth of the stored width
}

TEST_F(PictureFiles, ProgressiveJpegsWithMoreScansThanEncodersWriteAreRefused) {
    // 9 and 99 AC scans, plus the DC scan, make 10 and 100 scans. 3 × 63 × 2 = 378 makes 379, past
    // the limit of 100 that the message names.
    const struct {
        const char* Name;
        int AcScans;
        bool Ok;
    } cases[] = {{"few.jpg", 9, true}, {"hundred.jpg", 99, true}, {"many.jpg", 3 * 63 * 2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Width 0 and width 16 hold the full decode and the reduced decode to the same limit.
        for (int width : {0, 16}) {
            const tg::PictureLoad load =
                tg::LoadPicture(WriteBytes(c.Name, ProgressiveJpeg(c.AcScans)), width);
            EXPECT_EQ(load.Ok(), c.Ok) << load.Error.toStdString();
            if (!c.Ok) {
                EXPECT_EQ(load.Error, QStringLiteral("Cannot read picture %1: more than 100 scans")
                                          .arg(QLatin1String(c.Name)));
            }
        }
    }
}

TEST_F(PictureFiles, IconsAreCheckedByTheImagesTheyHold) {
    // An icon whose directory says 256 x 256 and whose PNG says 22000 x 22000.
    QByteArray png = Encoded(Halves(QImage::Format_RGB32), "PNG");
    const auto bigEndian = [](quint32 v) {
        return QByteArray(1, char(v >> 24)) + char(v >> 16) + char(v >> 8) + char(v);
    };
    // Bytes 16 to 23 of a PNG are the IHDR width and height, big-endian; both become 22000.
    png.replace(16, 8, bigEndian(22000) + bigEndian(22000));
    QByteArray ico = QByteArray("\0\0\1\0\1\0", 6);
    // The image data starts at offset 22: the 6-byte header plus one 16-byte directory entry. That
    // entry ends with the PNG's length and that offset.
    ico += QByteArray("\0\0\0\0\1\0\x20\0", 8) + LittleEndian(quint32(png.size()), 4) +
           LittleEndian(22, 4);
    ico += png;
    const tg::PictureLoad load = tg::LoadPicture(WriteBytes("huge.ico", ico));
    // The size in the message comes from the embedded PNG, not from the directory.
    EXPECT_EQ(load.Error, "Cannot read picture huge.ico: 22000x22000 pixels is too large");
    // A true one reads.
    EXPECT_TRUE(tg::LoadPicture(Write("small.ico", Halves(QImage::Format_ARGB32), "ico")).Ok());
}

TEST_F(PictureFiles, PngsOfEveryKindArriveAsQtReadsThem) {
    // libpng decodes them row by row; the pixels are those of Qt's reader,
    // transparency on white within a step.
    QImage alpha(40, 30, QImage::Format_ARGB32);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            alpha.setPixel(x, y, qRgba(x * 6, y * 8, 100, (x * y) % 256));
    QImage gray(40, 30, QImage::Format_Grayscale8);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            gray.setPixel(x, y, qRgb(x * 6, x * 6, x * 6));
    const struct {
        const char* Name;
        QImage Image;
        int Tolerance;
    } cases[] = {
        {"rgba.png", alpha, 1},
        {"rgba64.png", alpha.convertToFormat(QImage::Format_RGBA64), 1},
        {"paletted.png",
         alpha.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_Indexed8), 0},
        {"gray.png", gray, 0},
        {"mono.png", gray.convertToFormat(QImage::Format_Mono), 0},
        {"gray16.png", gray.convertToFormat(QImage::Format_Grayscale16), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = Write(c.Name, c.Image);
        const tg::PictureLoad load = tg::LoadPicture(path);
        ASSERT_TRUE(load.Ok()) << load.Error.toStdString();
        // The reference is Qt's reading, put on white by the loader's own ToRgb888OnWhite.
        const QImage expected = tg::ToRgb888OnWhite(QImageReader(path).read());
        ASSERT_EQ(load.Image.size(), expected.size());
        // Every pixel is compared, not just the corners.
        for (int y = 0; y < expected.height(); ++y)
            for (int x = 0; x < expected.width(); ++x)
                ExpectRgb(load.Image, x, y, expected.pixel(x, y), c.Tolerance);
    }
    // An interlaced one too.
    const QString interlaced = Folder.filePath("interlaced.png");
    {
        QImageWriter writer(interlaced);
        writer.setOptimizedWrite(true);
        writer.setProgressiveScanWrite(true);
        ASSERT_TRUE(writer.write(alpha));
    }
    const tg::PictureLoad load = tg::LoadPicture(interlaced);
    ASSERT_TRUE(load.Ok());
    // Pixel 39,29 sits on an odd row, which the last Adam7 pass fills.
    ExpectRgb(load.Image, 39, 29, tg::ToRgb888OnWhite(alpha).pixel(39, 29), 1);
}

TEST_F(PictureFiles, PlainPngsGiveTheSamePixelsAsInterlacedOnes) {
    // Plain files are inflated and unfiltered apart from libpng, interlaced
    // ones by libpng: every sample must agree, through every row filter
    // (noise makes the writer choose all five) and every sample depth.
    const QImage noise = Noise(97, 61, QImage::Format_ARGB32, 7, [](int x, int y, quint32 random) {
        // grain is the top five bits of the random value, 0 to 31, and roughens every channel.
        const int grain = int(random >> 27);
        return qRgba(x * 2 + grain, y * 4 - grain, (x ^ y) & 0xFF, (x * y + grain) & 0xFF);
    });
    for (const QImage::Format format :
         {QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_RGBA64, QImage::Format_RGBX64,
          QImage::Format_Grayscale8, QImage::Format_Grayscale16}) {
        SCOPED_TRACE(int(format));
        const QImage image = noise.convertToFormat(format);
        const QString plain = Write("plain.png", image);
        const QString interlaced = Folder.filePath("interlaced.png");
        QImageWriter writer(interlaced);
        writer.setProgressiveScanWrite(true);
        ASSERT_TRUE(writer.write(image));
        const tg::PictureLoad a = tg::LoadPicture(plain), b = tg::LoadPicture(interlaced);
        ASSERT_TRUE(a.Ok() && b.Ok()) << a.Error.toStdString() << b.Error.toStdString();
        // The whole images must agree byte for byte.
        EXPECT_EQ(a.Image, b.Image);
    }
}

TEST_F(PictureFiles, PngRowFiltersAreUndoneAsLibpngUndoesThem) {
    // Made by hand: rows of random bytes under every filter, with runs of
    // the Paeth filter of every length, wide enough that the rows are
    // inflated in several batches; Qt's reader (libpng) is the reference.
    const auto chunk = [](const QByteArray& type, const QByteArray& data) {
        const auto be = [](quint32 v) {
            return QByteArray(1, char(v >> 24)) + char(v >> 16) + char(v >> 8) + char(v);
        };
        const QByteArray body = type + data;
        return be(quint32(data.size())) + body +
               be(quint32(
                   crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
    };
    // Palettes and transparent colours: PLTE of 16 or 256 colours, tRNS of
    // a gray value or of eight alphas.
    QByteArray palette, alphas("\0\x20\x40\x80\xa0\xc0\xe0\xff", 8);
    // 256 palette entries of three bytes each; palette.left(48) is the first 16 of them.
    for (int i = 0; i < 256; ++i)
        palette += QByteArray(1, char(i * 16)) + char(255 - i * 9) + char(i * i);
    const auto png = [&](int width, int height, int depth, int type, const QByteArray& filters,
                         const QByteArray& extra = {}) {
        // Samples per pixel by PNG colour type: gray 1, RGB 3, palette 1, gray with alpha 2, RGBA
        // 4. Types 1 and 5 do not exist.
        static const int Channels[] = {1, 0, 3, 1, 2, 0, 4};
        // Bytes per row, rounded up. Width 37 at 1 bit gives (37 + 7) / 8 = 5, and width 35 at 4
        // bits gives 18.
        const int rowBytes = (width * Channels[type] * depth + 7) / 8;
        // A fixed seed, so every run writes the same bytes.
        quint32 state = 99;
        QByteArray rows;
        for (int y = 0; y < height; ++y) {
            // Each row starts with its filter byte, taken from filters in turn by row.
            rows += filters[y % filters.size()];
            for (int i = 0; i < rowBytes; ++i) {
                // A linear congruential step; only the top byte of each state goes into the row.
                state = state * 1103515245u + 12345u;
                rows += char(state >> 24);
            }
        }
        const auto be = [](quint32 v) {
            return QByteArray(1, char(v >> 24)) + char(v >> 16) + char(v >> 8) + char(v);
        };
        const QByteArray ihdr = be(quint32(width)) + be(quint32(height)) + char(depth) +
                                char(type) + QByteArray(3, '\0');
        // qCompress puts a four-byte length before its zlib stream. mid(4) drops that length,
        // leaving the zlib stream that IDAT holds.
        return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + extra +
               chunk("IDAT", qCompress(rows).mid(4)) + chunk("IEND", {});
    };
    const QByteArray filters("\4\4\4\4\4\4\4\1\4\4\3\2\4\0\4\4\4\4\4\4\4\4\4\4\3", 25);
    const struct {
        // Type is the PNG colour type. Tolerance is the largest channel difference allowed from
        // Qt's reading.
        int Width, Depth, Type, Tolerance;
        QByteArray Extra;
    } cases[] = {
        {3001, 8, 2, 0, {}},
        {5000, 8, 0, 0, {}},
        {1500, 16, 2, 1, {}},
        {31, 8, 2, 0, {}},
        {1, 8, 2, 0, {}},
        {2, 8, 2, 0, {}},
        {3, 8, 0, 0, {}},
        {1203, 8, 6, 0, {}},
        {2, 8, 6, 0, {}},
        {901, 8, 4, 0, {}},
        {3, 16, 6, 1, {}},
        {333, 16, 6, 1, {}},
        {203, 16, 4, 1, {}},
        {777, 16, 0, 1, {}},
        {37, 1, 0, 0, {}},
        {33, 2, 0, 1, chunk("tRNS", QByteArray("\0\x01", 2))},
        {35, 4, 3, 1, chunk("PLTE", palette.left(48)) + chunk("tRNS", alphas)},
        {39, 8, 3, 1, chunk("PLTE", palette)},
    };
    // The lanes (waves of rows, samples to RGB) give what the plain code
    // gives, and both what libpng gives.
    const auto restore = qScopeGuard([] { tg::SetPngSimd(true); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Width);
        SCOPED_TRACE(c.Depth);
        const QString path =
            WriteBytes("filters.png", png(c.Width, 77, c.Depth, c.Type, filters, c.Extra));
        // The plain code reads the file first, then the lanes read the same file.
        tg::SetPngSimd(false);
        const tg::PictureLoad plain = tg::LoadPicture(path);
        tg::SetPngSimd(true);
        const tg::PictureLoad load = tg::LoadPicture(path);
        ASSERT_TRUE(load.Ok() && plain.Ok()) << load.Error.toStdString();
        // Lanes and plain code must agree exactly, whatever the tolerance against Qt.
        EXPECT_EQ(load.Image, plain.Image);
        const QImage expected = tg::ToRgb888OnWhite(QImageReader(path).read());
        ASSERT_EQ(load.Image.size(), expected.size());
        if (c.Tolerance == 0) {
            EXPECT_EQ(load.Image, expected);
            continue;
        }
        int worst = 0;
        // Each RGB888 row is 3 × width bytes.
        for (int y = 0; y < expected.height(); ++y)
            for (int x = 0; x < 3 * expected.width(); ++x)
                worst = std::max(
                    worst, std::abs(load.Image.constScanLine(y)[x] - expected.constScanLine(y)[x]));
        EXPECT_LE(worst, c.Tolerance);
    }
    // libpng decodes an interlaced file whole: a smaller limit.
    QByteArray interlaced = png(10, 2, 8, 2, filters);
    interlaced.replace(16, 8, QByteArray("\0\0\x27\x10\0\0\x17\x70", 8)); // 10000 x 6000
    // Byte 28 is the IHDR interlace method; 1 is Adam7.
    interlaced[28] = 1;
    // The changed IHDR data needs a new CRC in bytes 29 to 32. chunk() computes it as its last
    // four bytes.
    interlaced.replace(29, 4, chunk("IHDR", interlaced.mid(16, 13)).right(4));
    EXPECT_EQ(tg::LoadPicture(WriteBytes("woven.png", interlaced)).Error,
              "Cannot read picture woven.png: an interlaced PNG of 10000x6000 pixels is too "
              "large: at most 50 megapixels");
    // An unknown filter is a damaged file.
    const QByteArray bad = QByteArray(1, 7) + QByteArray(1, 4);
    // The first row's filter byte is 7, outside the types 0 to 4, and the message carries no
    // reason.
    EXPECT_EQ(tg::LoadPicture(WriteBytes("bad.png", png(10, 4, 8, 2, bad))).Error,
              "Cannot read picture bad.png");
}

TEST_F(PictureFiles, PlainBitmapsAreReadRowByRowAsQtReadsThem) {
    // Uncompressed 24-bit bitmaps are read a row at a time, bottom-up and
    // top-down alike, rows padded to four bytes.
    QImage picture(37, 23, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 7, y * 11, (x * y) & 0xFF));
    const QByteArray bottomUp = Encoded(picture, "BMP");
    // Byte 28 is the bits per pixel: Qt wrote a 24-bit bitmap.
    ASSERT_EQ(bottomUp[28], 24);
    const QImage expected = picture.convertToFormat(QImage::Format_RGB888);
    const tg::PictureLoad load = tg::LoadPicture(WriteBytes("up.bmp", bottomUp));
    ASSERT_TRUE(load.Ok()) << load.Error.toStdString();
    EXPECT_EQ(load.Image, expected);

    // Bytes 10 and 11 are the low half of the little-endian offset to the pixel data.
    const int offset = uchar(bottomUp[10]) | uchar(bottomUp[11]) << 8;
    // 37 × 3 = 111 bytes, padded to 112.
    const int stride = (37 * 3 + 3) / 4 * 4;
    QByteArray topDown = bottomUp.left(offset);
    // A negative height in bytes 22 to 25 marks a top-down bitmap.
    topDown.replace(22, 4, LittleEndian(quint32(-23), 4));
    // The rows are copied in reverse, so the top row comes first.
    for (int row = 22; row >= 0; --row)
        topDown += bottomUp.mid(offset + row * stride, stride);
    const tg::PictureLoad down = tg::LoadPicture(WriteBytes("down.bmp", topDown));
    ASSERT_TRUE(down.Ok()) << down.Error.toStdString();
    EXPECT_EQ(down.Image, expected);
}

TEST_F(PictureFiles, PicturesDecodedWholeAreBoundedByTheirDecodedBytes) {
    // Qt's readers decode the whole picture: its header's size, at the bytes
    // a pixel it decodes into, is asked before any pixel.
    QByteArray webp = Encoded(Halves(QImage::Format_RGB32), "WEBP");
    ASSERT_EQ(webp.mid(12, 4), "VP8 ");
    // The frame's width and height fields are rewritten to 16000 and 9000, 144 megapixels.
    webp.replace(26, 4, LittleEndian(16000, 2) + LittleEndian(9000, 2));
    EXPECT_EQ(tg::LoadPicture(WriteBytes("wide.webp", webp)).Error,
              "Cannot read picture wide.webp: 16000x9000 pixels is too large for a WEBP picture: "
              "at most 50 megapixels");
    // Within the bound it reads.
    webp.replace(26, 4, LittleEndian(8, 2) + LittleEndian(4, 2));
    // Restored to 8 x 4, the true size.
    EXPECT_TRUE(tg::LoadPicture(WriteBytes("small.webp", webp)).Ok());
    // A GIF whose first frame is one row of 56831 pixels on a logical screen
    // of 8197 x 11009, which the reader fills whole: the screen counts.
    const QByteArray gif =
        QByteArray::fromBase64("R0lGODlhBSABK4AAAP///wAAACH5BAEAAAAALAAAAAD/3QEAWwAAAgJEAQA7");
    // 8197 x 11009 is about 90 megapixels, past the GIF bound of 25, although the one frame holds
    // only 56831 pixels.
    EXPECT_EQ(tg::LoadPicture(WriteBytes("screen.gif", gif)).Error,
              "Cannot read picture screen.gif: 8197x11009 pixels is too large for a GIF picture: "
              "at most 25 megapixels");
}

TEST_F(PictureFiles, ACoverKeepsTheLevelOfThePyramidThatServesIt) {
    // The level kept is the pyramid's own level, pixel for pixel, for every
    // reader: libpng, libjpeg, and Qt's readers.
    QImage picture(1003, 755, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb((x * 7) % 256, (y * 5) % 256, (x + y) % 256));
    for (const char* name : {"cover.png", "cover.jpg", "cover.bmp", "cover.webp"}) {
        SCOPED_TRACE(name);
        const QString path = Write(name, picture);
        const tg::PictureLoad whole = tg::LoadPicture(path);
        ASSERT_TRUE(whole.Ok());
        tg::PictureRequest request;
        // The callback gets the picture's size and returns the size the kept level must cover.
        request.Cover = [](QSize) { return QSize(200, 100); };
        const tg::PictureLoad kept = tg::LoadPicture(path, request);
        ASSERT_TRUE(kept.Ok()) << kept.Error.toStdString();
        EXPECT_EQ(kept.FullSize, QSize(1003, 755));
        // Levels 1003, 501, 250, 125: the last at least 200 x 100 is 250 x 188.
        EXPECT_EQ(kept.Image, tg::HalveImage(tg::HalveImage(whole.Image)));
        // The levels below it, where the reader made them as it read, are
        // the pyramid's too.
        const tg::ImagePyramid pyramid(whole.Image);
        const std::vector<QImage>& levels = pyramid.StoredLevels();
        ASSERT_GE(levels.size(), 3u);
        for (const tg::PictureLoad* load : {&whole, &kept}) {
            // Below lists the levels under the image: from level 1 for the whole picture, and from
            // level 3 for the kept one, which is level 2.
            const size_t first = load == &whole ? 1 : 3;
            // A reader that made no levels while reading leaves Below empty, and that load is not
            // compared.
            if (load->Below.empty())
                continue;
            ASSERT_EQ(load->Below.size(), levels.size() - first);
            for (size_t i = 0; i < load->Below.size(); ++i)
                EXPECT_EQ(load->Below[i], levels[first + i]) << "level " << first + i;
        }
        // libpng and libjpeg deliver rows.
        if (std::string(name) == "cover.png" || std::string(name) == "cover.jpg") {
            // For PNG and JPEG, both loads must have filled Below.
            EXPECT_FALSE(whole.Below.empty() || kept.Below.empty());
        }
    }
}

namespace {

// libheif's writer callback: appends each block to the QByteArray passed as its user pointer and
// reports success.
heif_error WriteToBytes(heif_context*, const void* data, size_t size, void* bytes) {
    static_cast<QByteArray*>(bytes)->append(static_cast<const char*>(data), qsizetype(size));
    return {heif_error_Ok, heif_suberror_Unspecified, "written"};
}

// The image encoded by libheif in the given compression; empty when the
// library has no encoder for it.
QByteArray EncodedHeif(const QImage& picture, heif_compression_format compression) {
    // libheif is given interleaved 8-bit RGB, so the picture goes to RGB888 first.
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    QByteArray bytes;
    if (heif_context_get_encoder_for_format(context, compression, &encoder).code == heif_error_Ok) {
        heif_encoder_set_lossy_quality(encoder, 90);
        heif_image* image = nullptr;
        heif_image_create(rgb.width(), rgb.height(), heif_colorspace_RGB,
                          heif_chroma_interleaved_RGB, &image);
        heif_image_add_plane(image, heif_channel_interleaved, rgb.width(), rgb.height(), 8);
        int stride = 0;
        uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
        // Rows are copied one by one, because libheif's plane stride need not equal QImage's.
        for (int y = 0; y < rgb.height(); ++y)
            std::copy_n(rgb.constScanLine(y), 3 * rgb.width(), plane + stride * y);
        // If the encoding fails, nothing is written and the bytes stay empty.
        if (heif_context_encode_image(context, image, encoder, nullptr, nullptr).code ==
            heif_error_Ok) {
            heif_writer writer{1, WriteToBytes};
            heif_context_write(context, &writer, &bytes);
        }
        heif_image_release(image);
        heif_encoder_release(encoder);
    }
    heif_context_free(context);
    return bytes;
}

} // namespace

TEST_F(PictureFiles, HeicAndAvifPicturesFromPhonesAndCameras) {
    // Made by libheif itself; read by their content, whatever the case of the
    // extension.
    const QImage picture = Halves(QImage::Format_RGB32).scaled(64, 48);
    const struct {
        const char* Name;
        heif_compression_format Compression;
    } cases[] = {{"photo.HEIC", heif_compression_HEVC}, {"photo.Avif", heif_compression_AV1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QByteArray bytes = EncodedHeif(picture, c.Compression);
        // A missing encoder counts as a failure, not a skip.
        if (bytes.isEmpty()) {
            ADD_FAILURE() << "libheif has no encoder for " << c.Name;
            continue;
        }
        const tg::PictureLoad load = tg::LoadPicture(WriteBytes(c.Name, bytes));
        ASSERT_TRUE(load.Ok()) << load.Error.toStdString();
        EXPECT_EQ(load.Image.size(), QSize(64, 48));
        EXPECT_EQ(load.FullSize, QSize(64, 48));
        // Tolerance 40 for lossy coding; columns 8 and 56 lie well inside each half.
        ExpectRgb(load.Image, 8, 24, qRgb(255, 0, 0), 40);
        ExpectRgb(load.Image, 56, 24, qRgb(0, 0, 255), 40);
        // The size is asked before decoding; a cut file is refused.
        tg::PictureRequest request;
        request.Refusal = [](QSize size) { return QStringLiteral("asked %1").arg(size.width()); };
        // The Refusal text becomes the error, and the 64 in it shows the callback got the
        // picture's width.
        EXPECT_EQ(tg::LoadPicture(WriteBytes(c.Name, bytes), request).Error, "asked 64");
        // Half the file is refused.
        EXPECT_FALSE(tg::LoadPicture(WriteBytes(c.Name, bytes.left(bytes.size() / 2))).Ok());
    }
}
