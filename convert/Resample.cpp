#include "convert/Resample.h"

#include "convert/ImageMemory.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tmmintrin.h>

namespace tg {

int WorkHeight(int width, int pictureWidth, int pictureHeight) {
    if (pictureWidth <= 0)
        return 1;
    const qint64 height = qint64(width) * pictureHeight / pictureWidth;
    return int(std::clamp<qint64>(height, 1, std::numeric_limits<int>::max()));
}

namespace {

struct Tap {
    int I0, I1;
    int W1; // weight of I1 in 1/256
};

// Sample positions at pixel centres, clamped to the edges.
std::vector<Tap> MakeTaps(int target, int source) {
    std::vector<Tap> taps(target);
    const double scale = double(source) / target;
    for (int i = 0; i < target; ++i) {
        double pos = (i + 0.5) * scale - 0.5;
        pos = std::clamp(pos, 0.0, double(source - 1));
        const int i0 = int(pos);
        const int i1 = std::min(i0 + 1, source - 1);
        const int w1 = int(std::lround((pos - i0) * 256));
        taps[i] = {i0, i1, w1};
    }
    return taps;
}

} // namespace

QImage ResampleLinear(const QImage& source, int width, int height) {
    if (source.isNull() || width <= 0 || height <= 0)
        return {};
    const QImage src = source.format() == QImage::Format_RGB888
                           ? source
                           : source.convertToFormat(QImage::Format_RGB888);
    if (src.isNull() || (src.width() == width && src.height() == height))
        return src;
    // Made before the taps, whose size follows it: a size that cannot be had
    // gives a null image, never a write through one.
    QImage out = NewRgb888(width, height);
    if (out.isNull())
        return out;
    const std::vector<Tap> xs = MakeTaps(width, src.width());
    const std::vector<Tap> ys = MakeTaps(height, src.height());
    for (int y = 0; y < height; ++y) {
        const Tap ty = ys[y];
        const uchar* r0 = src.constScanLine(ty.I0);
        const uchar* r1 = src.constScanLine(ty.I1);
        uchar* d = out.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const Tap tx = xs[x];
            const uchar* a = r0 + 3 * tx.I0;
            const uchar* b = r0 + 3 * tx.I1;
            const uchar* c = r1 + 3 * tx.I0;
            const uchar* e = r1 + 3 * tx.I1;
            for (int k = 0; k < 3; ++k) {
                const int top = a[k] * (256 - tx.W1) + b[k] * tx.W1;
                const int bottom = c[k] * (256 - tx.W1) + e[k] * tx.W1;
                d[3 * x + k] = uchar((top * (256 - ty.W1) + bottom * ty.W1 + 32768) >> 16);
            }
        }
    }
    return out;
}

namespace {

void HalveRowsPlain(const uchar* r0, const uchar* r1, uchar* d, int from, int outWidth) {
    r0 += 6 * from;
    r1 += 6 * from;
    d += 3 * from;
    for (int x = from; x < outWidth; ++x, r0 += 6, r1 += 6, d += 3) {
        d[0] = uchar((r0[0] + r0[3] + r1[0] + r1[3] + 2) >> 2);
        d[1] = uchar((r0[1] + r0[4] + r1[1] + r1[4] + 2) >> 2);
        d[2] = uchar((r0[2] + r0[5] + r1[2] + r1[5] + 2) >> 2);
    }
}

// Two output pixels from 12 bytes of each row at a time: the bytes of a
// pixel pair are shuffled side by side, each side's pairs added by pmaddubsw,
// the two rows added, rounded and packed. Reads 16 bytes and writes 8 at each
// step, so the last pixels, which would read or write past the rows, are left
// to the plain loop; returns how many pixels were made.
__attribute__((target("ssse3"))) int HalveRowsSsse3(const uchar* r0, const uchar* r1, uchar* d,
                                                    int outWidth) {
    const __m128i pairs = _mm_setr_epi8(0, 3, 1, 4, 2, 5, 6, 9, 7, 10, 8, 11, -1, -1, -1, -1);
    const __m128i ones = _mm_set1_epi8(1);
    const __m128i two = _mm_set1_epi16(2);
    int x = 0;
    // Pixels x and x + 1 read bytes 6x to 6x + 15 and write 3x to 3x + 7.
    for (; x + 3 <= outWidth; x += 2) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r0 + 6 * x));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r1 + 6 * x));
        const __m128i sum = _mm_add_epi16(_mm_maddubs_epi16(_mm_shuffle_epi8(a, pairs), ones),
                                          _mm_maddubs_epi16(_mm_shuffle_epi8(b, pairs), ones));
        const __m128i mean = _mm_srli_epi16(_mm_add_epi16(sum, two), 2);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(d + 3 * x), _mm_packus_epi16(mean, mean));
    }
    return x;
}

const bool HasSsse3 = __builtin_cpu_supports("ssse3");

} // namespace

void HalveRows(const uchar* r0, const uchar* r1, uchar* d, int outWidth) {
    const int done = HasSsse3 ? HalveRowsSsse3(r0, r1, d, outWidth) : 0;
    HalveRowsPlain(r0, r1, d, done, outWidth);
}

QImage HalveImage(const QImage& source) {
    const int w = std::max(1, source.width() / 2);
    const int h = std::max(1, source.height() / 2);
    QImage out = NewRgb888(w, h);
    if (out.isNull())
        return out;
    // Pixel pairs 2x, 2x + 1 lie inside the source whenever it is at least two
    // pixels across; a single column or row pairs with itself.
    const bool single = source.width() < 2;
    for (int y = 0; y < h; ++y) {
        const uchar* r0 = source.constScanLine(std::min(2 * y, source.height() - 1));
        const uchar* r1 = source.constScanLine(std::min(2 * y + 1, source.height() - 1));
        uchar* d = out.scanLine(y);
        if (!single) {
            HalveRows(r0, r1, d, w);
            continue;
        }
        d[0] = uchar((2 * r0[0] + 2 * r1[0] + 2) >> 2);
        d[1] = uchar((2 * r0[1] + 2 * r1[1] + 2) >> 2);
        d[2] = uchar((2 * r0[2] + 2 * r1[2] + 2) >> 2);
    }
    return out;
}

std::vector<QSize> PyramidSizes(QSize picture) {
    std::vector<QSize> sizes;
    if (picture.isEmpty())
        return sizes;
    sizes.push_back(picture);
    // As the pyramid halves: down to the smallest working width.
    while (sizes.back().width() / 2 >= 10 && sizes.back().height() / 2 >= 1)
        sizes.push_back(QSize(sizes.back().width() / 2, sizes.back().height() / 2));
    return sizes;
}

int PyramidLevelFor(const std::vector<QSize>& sizes, QSize target) {
    size_t level = 0;
    while (level + 1 < sizes.size() && sizes[level + 1].width() >= target.width() &&
           sizes[level + 1].height() >= target.height())
        ++level;
    return int(level);
}

LevelBuilder::LevelBuilder(QSize picture, int level) : Sizes(PyramidSizes(picture)) {
    if (Sizes.empty() || level < 0 || size_t(level) >= Sizes.size())
        return;
    Sizes.resize(size_t(level) + 1);
    Pairs.resize(size_t(level));
    for (int i = 0; i < level; ++i)
        Pairs[size_t(i)].resize(size_t(Sizes[size_t(i)].width()) * 3 * 2);
    Level = NewRgb888(Sizes.back().width(), Sizes.back().height());
    if (Level.isNull())
        return;
    // The levels below it, made as its rows are: the pyramid need not halve
    // them after the reading. Without their memory it halves them itself.
    std::vector<QSize> below = PyramidSizes(Sizes.back());
    for (size_t i = 1; i < below.size(); ++i) {
        Below.push_back(NewRgb888(below[i].width(), below[i].height()));
        if (Below.back().isNull()) {
            Below.clear();
            break;
        }
    }
}

uchar* LevelBuilder::NextRow() {
    if (Pairs.empty())
        return Level.scanLine(std::min(Pushed, Level.height() - 1));
    std::vector<uchar>& pair = Pairs.front();
    return pair.data() + (Pushed % 2) * (pair.size() / 2);
}

void LevelBuilder::Push() {
    if (Pairs.empty()) {
        if (Pushed < Level.height())
            BelowArrived(0, Pushed);
        ++Pushed;
        return;
    }
    Arrived(0, Pushed++);
}

void LevelBuilder::BelowArrived(size_t index, int row) {
    // A row of the level built (index 0) or of one below it: every second one
    // completes a row of the next.
    if (index >= Below.size() || row % 2 == 0)
        return;
    const QImage& above = index == 0 ? Level : Below[index - 1];
    QImage& target = Below[index];
    const int nextRow = row / 2;
    if (nextRow >= target.height())
        return;
    HalveRows(above.constScanLine(row - 1), above.constScanLine(row), target.scanLine(nextRow),
              target.width());
    BelowArrived(index + 1, nextRow);
}

void LevelBuilder::Arrived(int level, int row) {
    // A row of a level above the one built: every second one completes a row
    // of the next level (a last odd row has no pair and is left out).
    if (size_t(level) + 1 >= Sizes.size() || row % 2 == 0)
        return;
    const int next = level + 1;
    const int nextRow = row / 2;
    if (nextRow >= Sizes[size_t(next)].height())
        return;
    const std::vector<uchar>& pair = Pairs[size_t(level)];
    const bool built = size_t(next) + 1 == Sizes.size();
    uchar* target;
    if (built) {
        target = Level.scanLine(nextRow);
    } else {
        std::vector<uchar>& below = Pairs[size_t(next)];
        target = below.data() + (nextRow % 2) * (below.size() / 2);
    }
    HalveRows(pair.data(), pair.data() + pair.size() / 2, target, Sizes[size_t(next)].width());
    if (built)
        BelowArrived(0, nextRow);
    else
        Arrived(next, nextRow);
}

ImagePyramid::ImagePyramid(QImage picture, std::vector<QImage> below) {
    if (picture.isNull())
        return;
    if (picture.format() != QImage::Format_RGB888)
        picture = picture.convertToFormat(QImage::Format_RGB888);
    // Levels made with the picture are taken as they are when they are all
    // there, each of its size.
    const std::vector<QSize> sizes = PyramidSizes(picture.size());
    bool made = below.size() + 1 == sizes.size();
    for (size_t i = 0; made && i < below.size(); ++i)
        made = below[i].size() == sizes[i + 1] && below[i].format() == QImage::Format_RGB888;
    Levels.push_back(std::move(picture));
    if (made) {
        for (QImage& level : below)
            Levels.push_back(std::move(level));
        return;
    }
    // Halve down to the smallest working width, so that every target has a
    // level less than twice its size.
    while (Levels.back().width() / 2 >= 10 && Levels.back().height() / 2 >= 1) {
        QImage half = HalveImage(Levels.back());
        if (half.isNull())
            break; // fewer levels: resampling reads a larger one
        Levels.push_back(std::move(half));
    }
}

const QImage& ImagePyramid::Picture() const {
    static const QImage Empty;
    return IsEmpty() ? Empty : Levels.front();
}

QImage ImagePyramid::Resample(int width, int height) const {
    if (IsEmpty() || width <= 0)
        return {};
    if (height <= 0)
        height = WorkHeight(width, Width(), Height());
    // The smallest level at least as large as the target: it is less than
    // twice the target, so the linear reduction skips no pixel. The picture
    // itself serves any target larger than half of it.
    size_t level = 0;
    while (level + 1 < Levels.size() && Levels[level + 1].width() >= width &&
           Levels[level + 1].height() >= height)
        ++level;
    return ResampleLinear(Levels[level], width, height);
}

const QImage& ImagePyramid::LevelAtLeast(QSize size) const {
    if (IsEmpty())
        return Picture();
    size_t level = 0;
    while (level + 1 < Levels.size() && Levels[level + 1].width() >= size.width() &&
           Levels[level + 1].height() >= size.height())
        ++level;
    return Levels[level];
}

} // namespace tg
