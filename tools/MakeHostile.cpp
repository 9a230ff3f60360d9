// Writes pictures whose headers claim more than their data or their reader
// can bear, as a mailed file might: the regression cases of the picture
// readers' bounds. make-hostile FOLDER [--large] writes
//   icon.ico       an icon whose directory says 256 x 256 and whose PNG says
//                  22000 x 22000
//   rgba16.png     a 16-bit RGBA PNG of 19000 x 19000 (its header and a
//                  first row; --large: every row, 2.9 GB of samples)
//   work.png       a 16-bit RGBA PNG of 14000 x 14000 (1.6 GB of samples),
//                  every row under the Paeth filter: more work than allowed
//   scans.jpg      a progressive JPEG with 2080 scans
//   claim.tga      a Targa claiming 8192 x 8192 with 1 MB of data
// make-hostile --big WIDTH HEIGHT FILE.png|FILE.jpg [FILTER [TYPE/DEPTH]]
// writes one large picture of smooth gradients and a fine texture, a row at a
// time (for bench/; PNG rows under the filter numbered FILTER, 0 to 4, by
// default 4: Paeth; of colour type TYPE, 0 gray, 2 RGB, 4 gray and alpha or
// 6 RGBA, with DEPTH 8 or 16 bits a sample, by default 2/8);
// make-hostile --flat WIDTH HEIGHT FILE.png one of black, which is small on
// the disk and, its rows under the Paeth filter, takes as long to read as
// any.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <vector>
#include <zlib.h>

namespace {

QByteArray BigEndian(quint32 v) {
    return QByteArray(1, char(v >> 24)) + char(v >> 16) + char(v >> 8) + char(v);
}

QByteArray Chunk(const char* type, const QByteArray& data) {
    QByteArray body = QByteArray(type, 4) + data;
    const quint32 crc =
        quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size())));
    return BigEndian(quint32(data.size())) + body + BigEndian(crc);
}

// A PNG of the size, colour type and depth, its rows all zero under the
// filter; only the first row unless all are asked for.
QByteArray ZeroPng(quint32 width, quint32 height, int depth, int colourType, int channels,
                   bool allRows, char filter = 0) {
    QByteArray ihdr = BigEndian(width) + BigEndian(height);
    ihdr += char(depth);
    ihdr += char(colourType);
    ihdr += QByteArray(3, '\0');
    const size_t rowBytes = 1 + size_t(width) * channels * depth / 8;
    std::vector<unsigned char> row(rowBytes, 0);
    row[0] = (unsigned char)filter;
    z_stream stream{};
    deflateInit(&stream, 1);
    QByteArray compressed;
    std::vector<unsigned char> out(1 << 20);
    const quint32 rows = allRows ? height : 1;
    for (quint32 y = 0; y < rows; ++y) {
        stream.next_in = row.data();
        stream.avail_in = uInt(row.size());
        const int flush = y + 1 == rows ? Z_FINISH : Z_NO_FLUSH;
        do {
            stream.next_out = out.data();
            stream.avail_out = uInt(out.size());
            deflate(&stream, flush);
            compressed.append(reinterpret_cast<const char*>(out.data()),
                              qsizetype(out.size() - stream.avail_out));
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", ihdr) + Chunk("IDAT", compressed) +
           Chunk("IEND", QByteArray());
}

QByteArray LittleEndian(quint32 value, int bytes) {
    QByteArray out;
    for (int i = 0; i < bytes; ++i)
        out += char((value >> (8 * i)) & 0xFF);
    return out;
}

// A progressive JPEG of 512 x 512 whose scans send every AC coefficient of
// every component bit by bit: 1 + 3 x 63 x 11 scans.
QByteArray ManyScans() {
    const int width = 512, height = 512;
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    std::vector<jpeg_scan_info> scans;
    scans.push_back({3, {0, 1, 2, 0}, 0, 0, 0, 0});
    for (int bit = 10; bit >= 0; --bit)
        for (int component = 0; component < 3; ++component)
            for (int k = 1; k <= 63; ++k)
                scans.push_back({1, {component, 0, 0, 0}, k, k, bit == 10 ? 0 : bit + 1, bit});
    info.scan_info = scans.data();
    info.num_scans = int(scans.size());
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(width * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width * 3; ++x)
            row[x] = (unsigned char)((x * 7 + y * 3) & 0xFF);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QByteArray bytes(reinterpret_cast<const char*>(buffer), qsizetype(size));
    std::free(buffer);
    return bytes;
}

// A row of the large picture: gradients, rings and a fine texture.
void BigRow(int width, int height, int y, unsigned char* rgb) {
    for (int x = 0; x < width; ++x) {
        const int ring = ((x - width / 2) / 64) * ((x - width / 2) / 64) +
                         ((y - height / 2) / 64) * ((y - height / 2) / 64);
        const int grain = ((x * 2654435761u) ^ (y * 40503u)) >> 29;
        rgb[3 * x] = (unsigned char)(x * 255 / width + grain);
        rgb[3 * x + 1] = (unsigned char)(y * 255 / height + grain);
        rgb[3 * x + 2] = (unsigned char)((ring & 0xFF) / 2 + grain);
    }
}

// kind: the PNG's colour type and bit depth, "2/8" (RGB) by default.
bool WriteBig(int width, int height, const QString& path, int filter, const QByteArray& kind) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    std::vector<unsigned char> row(size_t(width) * 3 + 1);
    if (path.endsWith(QLatin1String(".png"))) {
        const int type = kind.split('/').value(0).toInt(), depth = kind.split('/').value(1).toInt();
        static const int Channels[] = {1, 0, 3, 0, 2, 0, 4};
        if (type < 0 || type > 6 || Channels[type] == 0 || (depth != 8 && depth != 16))
            return false;
        const size_t pixel = size_t(Channels[type] * depth / 8);
        QByteArray ihdr = BigEndian(quint32(width)) + BigEndian(quint32(height));
        ihdr += char(depth);
        ihdr += char(type);
        ihdr += QByteArray(3, '\0');
        file.write(QByteArray("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", ihdr));
        z_stream stream{};
        deflateInit(&stream, 6);
        std::vector<unsigned char> out(1 << 22);
        // Every row under the one filter (Paeth, the costliest one to undo,
        // is what encoders choose for photos). Gray is the green, alpha a
        // ramp across, the low bytes of 16-bit samples a texture.
        std::vector<unsigned char> rgb(size_t(width) * 3), above(size_t(width) * pixel, 0),
            raw(size_t(width) * pixel);
        row.resize(raw.size() + 1);
        for (int y = 0; y < height; ++y) {
            BigRow(width, height, y, rgb.data());
            for (size_t x = 0, i = 0; x < size_t(width); ++x) {
                unsigned char samples[4] = {rgb[3 * x + 1],
                                            (unsigned char)(x * 255 / size_t(width))};
                if (type & 2)
                    std::copy_n(&rgb[3 * x], 3, samples),
                        samples[3] = (unsigned char)(x * 255 / size_t(width));
                for (int k = 0; k < Channels[type]; ++k) {
                    raw[i++] = samples[k];
                    if (depth == 16)
                        raw[i++] = (unsigned char)(x * 7 + size_t(y) * 13 + size_t(k));
                }
            }
            row[0] = (unsigned char)filter;
            for (size_t i = 0; i < raw.size(); ++i) {
                const int a = i >= pixel ? raw[i - pixel] : 0, b = above[i],
                          c = i >= pixel ? above[i - pixel] : 0;
                const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
                const int predictor = filter == 0            ? 0
                                      : filter == 1          ? a
                                      : filter == 2          ? b
                                      : filter == 3          ? (a + b) / 2
                                      : pa <= pb && pa <= pc ? a
                                      : pb <= pc             ? b
                                                             : c;
                row[i + 1] = (unsigned char)(raw[i] - predictor);
            }
            above.swap(raw);
            stream.next_in = row.data();
            stream.avail_in = uInt(row.size());
            const int flush = y + 1 == height ? Z_FINISH : Z_NO_FLUSH;
            do {
                stream.next_out = out.data();
                stream.avail_out = uInt(out.size());
                deflate(&stream, flush);
                const qsizetype made = qsizetype(out.size() - stream.avail_out);
                if (made > 0)
                    file.write(
                        Chunk("IDAT", QByteArray(reinterpret_cast<const char*>(out.data()), made)));
            } while (stream.avail_out == 0);
        }
        deflateEnd(&stream);
        file.write(Chunk("IEND", QByteArray()));
        return file.error() == QFileDevice::NoError;
    }
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    for (int y = 0; y < height; ++y) {
        BigRow(width, height, y, row.data());
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    const bool ok = file.write(reinterpret_cast<const char*>(buffer), qint64(size)) == qint64(size);
    std::free(buffer);
    return ok;
}

bool Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make-hostile FOLDER [--large]\n");
        return 2;
    }
    if (argc == 5 && QByteArray(argv[1]) == "--flat")
        return Write(QString::fromLocal8Bit(argv[4]),
                     ZeroPng(quint32(QByteArray(argv[2]).toUInt()),
                             quint32(QByteArray(argv[3]).toUInt()), 8, 2, 3, true, 4))
                   ? 0
                   : 1;
    if (argc >= 5 && argc <= 7 && QByteArray(argv[1]) == "--big")
        return WriteBig(QByteArray(argv[2]).toInt(), QByteArray(argv[3]).toInt(),
                        QString::fromLocal8Bit(argv[4]),
                        argc >= 6 ? std::clamp(QByteArray(argv[5]).toInt(), 0, 4) : 4,
                        argc == 7 ? QByteArray(argv[6]) : QByteArray("2/8"))
                   ? 0
                   : 1;
    const QString folder = QString::fromLocal8Bit(argv[1]) + QLatin1Char('/');
    const bool large = argc > 2 && QByteArray(argv[2]) == "--large";

    QByteArray png = ZeroPng(22000, 22000, 1, 0, 1, large);
    QByteArray ico = QByteArray("\0\0\1\0\1\0", 6);
    ico += QByteArray("\0\0\0\0\1\0\x20\0", 8) + LittleEndian(quint32(png.size()), 4) +
           LittleEndian(22, 4) + png;
    bool ok = Write(folder + QStringLiteral("icon.ico"), ico);
    ok = Write(folder + QStringLiteral("rgba16.png"), ZeroPng(19000, 19000, 16, 6, 4, large)) && ok;
    ok = Write(folder + QStringLiteral("work.png"), ZeroPng(14000, 14000, 16, 6, 4, true, 4)) && ok;
    ok = Write(folder + QStringLiteral("scans.jpg"), ManyScans()) && ok;
    QByteArray tga(18, '\0');
    tga[2] = 2;
    tga[13] = tga[15] = 0x20; // 8192 x 8192
    tga[16] = 24;
    ok = Write(folder + QStringLiteral("claim.tga"), tga + QByteArray(1 << 20, '\x40') +
                                                         QByteArray(8, '\0') +
                                                         QByteArray("TRUEVISION-XFILE.", 18)) &&
         ok;
    return ok ? 0 : 1;
}
