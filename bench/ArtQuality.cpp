// Scores a terminal picture against its photo: draws the ANSI text as a
// terminal would (one monospace font, 8 x 16 pixel cells, block elements,
// sextants and Braille patterns as exact shapes, black background, light gray
// text), scales the photo to the same size, averages both in 4 x 4 pixel blocks and prints
// the structural similarity of their gray levels and their mean colour
// difference (CIE76 delta E).
// Usage: ArtQuality PHOTO ANSI_FILE [FONT_FAMILY] [DRAWN.png]
//        ArtQuality --rows PHOTO COLUMNS: the rows of the photo at COLUMNS
//        cells of 8 x 16 pixels, so every tool is given the same size.
#include "convert/ArtStyle.h"

#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// A cell is 8 × 16 pixels, so each cell covers 2 × 4 blocks and the drawn image is always a whole
// number of blocks.
constexpr int CellW = 8, CellH = 16, Block = 4;

struct Cell {
    char32_t Code = U' ';
    // The defaults match the colours that ParseAnsi restores on reset (SGR 0, 39, 49).
    QRgb Fg = qRgb(204, 204, 204), Bg = qRgb(0, 0, 0);
};

QRgb Palette256(int n) {
    static const QRgb base[16] = {
        qRgb(0, 0, 0),       qRgb(205, 0, 0),   qRgb(0, 205, 0),   qRgb(205, 205, 0),
        qRgb(0, 0, 238),     qRgb(205, 0, 205), qRgb(0, 205, 205), qRgb(229, 229, 229),
        qRgb(127, 127, 127), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
        qRgb(92, 92, 255),   qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
    // Below 16 the base table is used, with a negative index clamped to 0. From 16 to 231 a 6 × 6
    // × 6 cube is used with levels 0, 95, 135, 175, 215, 255: n = 196 gives 180 → (5, 0, 0) →
    // (255, 0, 0). From 232 a gray ramp starts at 8 and rises by 10, so 255 is 238.
    if (n < 16)
        return base[std::max(0, n)];
    if (n < 232) {
        n -= 16;
        const auto level = [](int v) { return v == 0 ? 0 : 55 + 40 * v; };
        return qRgb(level(n / 36), level(n / 6 % 6), level(n % 6));
    }
    const int gray = 8 + 10 * (n - 232);
    return qRgb(gray, gray, gray);
}

// The cells of the ANSI text: SGR colours (16, 256 and 24-bit), bold and
// blink as the bright halves of the 16 colours, reverse video.
std::vector<std::vector<Cell>> ParseAnsi(const QString& text) {
    // Starts with one row, so the characters before the first newline have a row to go into.
    std::vector<std::vector<Cell>> rows(1);
    const QRgb defaultFg = qRgb(204, 204, 204), defaultBg = qRgb(0, 0, 0);
    QRgb fg = defaultFg, bg = defaultBg;
    int fgIndex = -1, bgIndex = -1;
    bool bold = false, blink = false, reverse = false;
    // Decoded to code points, so a character outside the BMP, such as a sextant, is one cell.
    const QList<uint> codes = text.toUcs4();
    for (qsizetype i = 0; i < codes.size(); ++i) {
        const char32_t c = codes[i];
        if (c == 0x1B && i + 1 < codes.size() && codes[i + 1] == '[') {
            qsizetype j = i + 2;
            QString params;
            // The parameter and intermediate bytes are collected up to the final byte in
            // 0x40–0x7E. Only 'm' sequences change colours; any other sequence is skipped without
            // effect. Setting i = j lets the loop's ++i step past the final byte.
            while (j < codes.size() && (codes[j] < 0x40 || codes[j] > 0x7E))
                params += QChar(char16_t(codes[j++]));
            if (j < codes.size() && codes[j] == 'm') {
                const QStringList parts = params.split(QLatin1Char(';'));
                for (qsizetype k = 0; k < parts.size(); ++k) {
                    // An empty parameter counts as 0, so "ESC[m" and "ESC[;1m" both reset first.
                    const int p = parts[k].isEmpty() ? 0 : parts[k].toInt();
                    if (p == 0) {
                        fg = defaultFg;
                        bg = defaultBg;
                        fgIndex = bgIndex = -1;
                        bold = blink = reverse = false;
                    } else if (p == 1) {
                        bold = true;
                    } else if (p == 5) {
                        blink = true;
                    } else if (p == 7) {
                        reverse = true;
                    } else if (p == 22) {
                        bold = false;
                    } else if (p == 25) {
                        blink = false;
                    } else if (p == 27) {
                        reverse = false;
                    } else if (p >= 30 && p <= 37) {
                        fgIndex = p - 30;
                    } else if (p >= 90 && p <= 97) {
                        fgIndex = p - 90 + 8;
                    } else if (p == 39) {
                        fgIndex = -1;
                        fg = defaultFg;
                    } else if (p >= 40 && p <= 47) {
                        bgIndex = p - 40;
                    } else if (p >= 100 && p <= 107) {
                        bgIndex = p - 100 + 8;
                    } else if (p == 49) {
                        bgIndex = -1;
                        bg = defaultBg;
                    } else if ((p == 38 || p == 48) && k + 1 < parts.size()) {
                        QRgb colour = 0;
                        // Two extended forms are read: "2;r;g;b" and "5;n". k jumps past the
                        // values it used.
                        if (parts[k + 1] == QLatin1String("2") && k + 4 < parts.size()) {
                            colour = qRgb(parts[k + 2].toInt(), parts[k + 3].toInt(),
                                          parts[k + 4].toInt());
                            k += 4;
                        } else if (parts[k + 1] == QLatin1String("5") && k + 2 < parts.size()) {
                            colour = Palette256(parts[k + 2].toInt());
                            k += 2;
                        }
                        if (p == 38) {
                            fg = colour;
                            fgIndex = -1;
                        } else {
                            bg = colour;
                            bgIndex = -1;
                        }
                    }
                }
            }
            i = j;
            continue;
        }
        if (c == '\n') {
            rows.emplace_back();
            continue;
        }
        // Other control characters, such as CR and tab, are dropped and take no cell.
        if (c < 0x20)
            continue;
        // Bold brightens only the indexed colours 0–7, and blink does the same for the background.
        // "ESC[1;31m" gives index 9, (255, 0, 0). A 24-bit colour is never brightened. Reverse
        // swaps the two colours after they are resolved.
        QRgb f = fgIndex >= 0 ? Palette256(fgIndex < 8 && bold ? fgIndex + 8 : fgIndex) : fg;
        QRgb b = bgIndex >= 0 ? Palette256(bgIndex < 8 && blink ? bgIndex + 8 : bgIndex) : bg;
        if (reverse)
            std::swap(f, b);
        rows.back().push_back({c, f, b});
    }
    // Drops trailing empty rows, such as the one a final newline opens.
    while (!rows.empty() && rows.back().empty())
        rows.pop_back();
    return rows;
}

QImage Draw(const std::vector<std::vector<Cell>>& rows, int columns, const QFont& font) {
    // Cells missing from a row shorter than columns stay black.
    QImage image(columns * CellW, int(rows.size()) * CellH, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    // Centres the font's height in the 16-pixel cell and places the baseline at that point plus
    // the ascent.
    const int baseline = (CellH - metrics.height()) / 2 + metrics.ascent();
    // The bit of each dot of the 4 × 2 Braille grid within the offset from U+2800. U+2801 sets
    // only 0x01, the top-left dot.
    static constexpr int Bits[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x) {
            const Cell& cell = rows[y][x];
            const QRect box(int(x) * CellW, int(y) * CellH, CellW, CellH);
            painter.fillRect(box, QColor(cell.Bg));
            const char32_t c = cell.Code;
            if (tg::IsBlockShape(c)) {
                constexpr int U = tg::BlockPartUnits;
                for (const auto& [l, t, r, b] : tg::BlockParts(c)) {
                    const QPoint from(box.left() + qRound(double(l) * CellW / U),
                                      box.top() + qRound(double(t) * CellH / U));
                    const QPoint to(box.left() + qRound(double(r) * CellW / U),
                                    box.top() + qRound(double(b) * CellH / U));
                    // The part edges are scaled from BlockPartUnits to the cell's pixels.
                    // QRect(from, to − (1, 1)) covers up to the pixel before to, so adjacent parts
                    // meet without overlapping.
                    painter.fillRect(QRect(from, to - QPoint(1, 1)), QColor(cell.Fg));
                }
            } else if (c >= 0x2800 && c <= 0x28FF) {
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setPen(Qt::NoPen);
                painter.setBrush(QColor(cell.Fg));
                for (int r = 0; r < 4; ++r)
                    for (int k = 0; k < 2; ++k)
                        if ((c - 0x2800) & Bits[r][k])
                            painter.drawEllipse(QPointF(box.left() + (k + 0.5) * CellW / 2.0,
                                                        box.top() + (r + 0.5) * CellH / 4.0),
                                                1.33, 1.33);
                painter.setRenderHint(QPainter::Antialiasing, false);
            } else if (c != U' ') {
                painter.setPen(QColor(cell.Fg));
                painter.drawText(box.left(), box.top() + baseline, QString::fromUcs4(&c, 1));
            }
        }
    painter.end();
    return image;
}

// Means of 4 x 4 blocks, as floating RGB.
std::vector<float> Blocks(const QImage& image, int& w, int& h) {
    // Pixels left over at the right or bottom are dropped. Drawn images always divide evenly,
    // since 8 and 16 are multiples of 4.
    w = image.width() / Block;
    h = image.height() / Block;
    std::vector<float> out(size_t(w) * h * 3, 0.0f);
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    for (int y = 0; y < h * Block; ++y) {
        const uchar* row = rgb.constScanLine(y);
        for (int x = 0; x < w * Block; ++x)
            for (int c = 0; c < 3; ++c)
                out[(size_t(y / Block) * w + x / Block) * 3 + c] += row[3 * x + c];
    }
    for (float& v : out)
        v /= Block * Block;
    return out;
}

double Ssim(const std::vector<float>& a, const std::vector<float>& b, int w, int h) {
    const auto gray = [](const std::vector<float>& p, size_t i) {
        return 0.299 * p[3 * i] + 0.587 * p[3 * i + 1] + 0.114 * p[3 * i + 2];
    };
    // The usual stabilising constants for 8-bit levels: (0.01·255)² and (0.03·255)².
    const double c1 = std::pow(0.01 * 255, 2), c2 = std::pow(0.03 * 255, 2);
    const int r = 3; // 7 x 7 windows
    double total = 0;
    int count = 0;
    // Only windows lying fully inside the block grid are scored. A grid of 160 blocks gives 154
    // positions across. A grid narrower or shorter than 7 blocks scores 0.
    for (int y = r; y < h - r; ++y)
        for (int x = r; x < w - r; ++x) {
            double ma = 0, mb = 0, va = 0, vb = 0, cov = 0;
            const int n = (2 * r + 1) * (2 * r + 1);
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx) {
                    const size_t i = size_t(y + dy) * w + x + dx;
                    ma += gray(a, i);
                    mb += gray(b, i);
                }
            ma /= n;
            mb /= n;
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx) {
                    const size_t i = size_t(y + dy) * w + x + dx;
                    const double da = gray(a, i) - ma, db = gray(b, i) - mb;
                    va += da * da;
                    vb += db * db;
                    cov += da * db;
                }
            // Sample variances and covariance, divided by 48 for the 49 blocks of a window.
            va /= n - 1;
            vb /= n - 1;
            cov /= n - 1;
            total +=
                ((2 * ma * mb + c1) * (2 * cov + c2)) / ((ma * ma + mb * mb + c1) * (va + vb + c2));
            ++count;
        }
    return count > 0 ? total / count : 0;
}

void ToLab(const float* rgb, double lab[3]) {
    double v[3];
    for (int c = 0; c < 3; ++c) {
        const double s = rgb[c] / 255.0;
        // Undoes the sRGB transfer curve before the linear XYZ matrix. X and Z are then divided by
        // the D65 white point.
        v[c] = s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    }
    const double x = (0.4124 * v[0] + 0.3576 * v[1] + 0.1805 * v[2]) / 0.95047;
    const double y = 0.2126 * v[0] + 0.7152 * v[1] + 0.0722 * v[2];
    const double z = (0.0193 * v[0] + 0.1192 * v[1] + 0.9505 * v[2]) / 1.08883;
    const auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116; };
    lab[0] = 116 * f(y) - 16;
    lab[1] = 500 * (f(x) - f(y));
    lab[2] = 200 * (f(y) - f(z));
}

double DeltaE(const std::vector<float>& a, const std::vector<float>& b) {
    double total = 0;
    // Both vectors have the same length, because both images are scaled to the drawn size.
    const size_t n = a.size() / 3;
    for (size_t i = 0; i < n; ++i) {
        double la[3], lb[3];
        ToLab(&a[3 * i], la);
        ToLab(&b[3 * i], lb);
        total += std::sqrt(std::pow(la[0] - lb[0], 2) + std::pow(la[1] - lb[1], 2) +
                           std::pow(la[2] - lb[2], 2));
    }
    return n > 0 ? total / n : 0;
}

} // namespace

int main(int argc, char** argv) {
    // The offscreen platform lets the tool run without a display. QGuiApplication is still needed
    // for fonts and QPainter.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "--rows") == 0) {
        const QImage photo(QString::fromLocal8Bit(argv[2]));
        const int columns = std::atoi(argv[3]);
        if (photo.isNull() || columns <= 0)
            return 1;
        // 80 columns for a 1600 × 1200 photo gives 80·8·1200/1600/16 = 30 rows. That keeps the
        // drawn picture at the photo's aspect ratio, and at least one row is always printed.
        const double rows = double(columns) * CellW * photo.height() / photo.width() / CellH;
        std::printf("%d\n", std::max(1, int(std::lround(rows))));
        return 0;
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: ArtQuality PHOTO ANSI_FILE [FONT_FAMILY] [DRAWN.png]\n");
        return 2;
    }
    const QImage photo(QString::fromLocal8Bit(argv[1]));
    QFile file(QString::fromLocal8Bit(argv[2]));
    if (photo.isNull() || !file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s or %s\n", argv[1], argv[2]);
        return 1;
    }
    QFont font(argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("DejaVu Sans Mono"));
    // 13 px type inside 16-pixel cells leaves room for the centring in Draw.
    font.setPixelSize(13);
    font.setStyleStrategy(QFont::PreferAntialias);
    const auto rows = ParseAnsi(QString::fromUtf8(file.readAll()));
    int columns = 0;
    for (const auto& row : rows)
        columns = std::max(columns, int(row.size()));
    if (rows.empty() || columns == 0) {
        std::fprintf(stderr, "no cells in %s\n", argv[2]);
        return 1;
    }
    const QImage drawn = Draw(rows, columns, font);
    // The optional fourth argument saves the drawn picture for inspection before scoring.
    if (argc > 4)
        drawn.save(QString::fromLocal8Bit(argv[4]));
    const QImage scaled =
        photo.convertToFormat(QImage::Format_RGB888)
            .scaled(drawn.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    int w = 0, h = 0;
    const std::vector<float> a = Blocks(drawn, w, h), b = Blocks(scaled, w, h);
    // Prints the SSIM to four places, the mean delta E to two places and the grid size as columns
    // x rows.
    std::printf("%.4f %.2f %dx%d\n", Ssim(a, b, w, h), DeltaE(a, b), columns, int(rows.size()));
    return 0;
}
