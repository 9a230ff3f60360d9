#pragma once
// Support for tests of the widget-free work: readable text in failure
// messages and small pictures.

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdlib>
#include <ostream>

// Readable QStrings in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* out) {
    *out << '{';
    for (const QString& text : list)
        *out << '"' << text.toStdString() << "\" ";
    *out << '}';
}

// An RGB888 image filled with one colour.
inline QImage Solid(int width, int height, QColor color) {
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(color);
    return image;
}

// An RGB888 image whose pixel (x, y) is gray (x + y * width) % 256.
inline QImage Ramp(int width, int height) {
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const uchar g = uchar((x + y * width) % 256);
            row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = g;
        }
    }
    return image;
}

// An RGB888 image whose red grows to the right, green downwards, blue 90.
inline QImage Gradient(int width, int height) {
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y, QColor(x * 255 / width, y * 255 / height, 90));
    return image;
}

// An image whose pixel (x, y) is pixel(x, y, random): random is the next
// value of one linear congruential sequence from seed, a new one each pixel,
// row by row.
template <typename Pixel>
inline QImage Noise(int width, int height, QImage::Format format, quint32 seed, Pixel pixel) {
    QImage image(width, height, format);
    quint32 state = seed;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            state = state * 1103515245u + 12345u;
            image.setPixel(x, y, pixel(x, y, state));
        }
    return image;
}

// The mean absolute difference of two images of one size, per channel.
inline double MeanDifference(const QImage& a, const QImage& b) {
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            sum += std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) +
                   std::abs(p.blue() - q.blue());
        }
    return sum / (3.0 * a.width() * a.height());
}
