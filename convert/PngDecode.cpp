#include "convert/PngDecode.h"

#include <QIODevice>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <immintrin.h>
#include <isa-l/igzip_lib.h>
#include <memory>
#include <new>
#include <png.h>
#include <utility>
#include <vector>

namespace tg {

namespace {

const bool HasSsse3 = __builtin_cpu_supports("ssse3") != 0;
const bool HasAvx2 = __builtin_cpu_supports("avx2") != 0;
std::atomic<bool> Simd{true};

// Where the processor has them and they are not turned off.
bool Ssse3() {
    return HasSsse3 && Simd.load(std::memory_order_relaxed);
}
bool Avx2() {
    return HasAvx2 && Simd.load(std::memory_order_relaxed);
}

// RgbaOnWhite four pixels at a time in 16-bit lanes, where every step of the
// sum stays under 65536; returns the pixels done.
__attribute__((target("ssse3"))) int RgbaOnWhiteSsse3(const uchar* rgba, uchar* rgb, int width) {
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(0x80),
                  full = _mm_set1_epi16(255);
    const __m128i colours = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rgba + 4 * x));
        __m128i made[2];
        for (int h = 0; h < 2; ++h) {
            const __m128i c =
                h == 0 ? _mm_unpacklo_epi8(pixels, zero) : _mm_unpackhi_epi8(pixels, zero);
            const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(c, 0xFF), 0xFF);
            const __m128i t = _mm_mullo_epi16(c, a);
            const __m128i u = _mm_add_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), half);
            made[h] = _mm_add_epi16(_mm_srli_epi16(u, 8), _mm_sub_epi16(full, a));
        }
        const __m128i out = _mm_shuffle_epi8(_mm_packus_epi16(made[0], made[1]), colours);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(rgb + 3 * x), out);
        const int last = _mm_cvtsi128_si32(_mm_srli_si128(out, 8));
        std::memcpy(rgb + 3 * x + 8, &last, 4);
    }
    return x;
}

} // namespace

void RgbaOnWhite(const uchar* rgba, uchar* rgb, int width) {
    const int done = Ssse3() ? RgbaOnWhiteSsse3(rgba, rgb, width) : 0;
    rgba += 4 * done;
    rgb += 3 * done;
    // The colour premultiplied by its opacity, over white: as Qt draws a
    // picture with transparency on a white image.
    for (int x = done; x < width; ++x, rgba += 4, rgb += 3) {
        const unsigned a = rgba[3];
        for (int k = 0; k < 3; ++k) {
            const unsigned t = rgba[k] * a;
            rgb[k] = uchar(((t + (t >> 8) + 0x80) >> 8) + (255 - a));
        }
    }
}

namespace {

void ReadFromDevice(png_structp png, png_bytep data, size_t length) {
    auto* device = static_cast<QIODevice*>(png_get_io_ptr(png));
    if (device->read(reinterpret_cast<char*>(data), qint64(length)) != qint64(length))
        png_error(png, "the file ends early");
}

void Fail(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

// Warnings are not printed.
void Warn(png_structp, png_const_charp) {}

// The pixel data of a plain PNG (not interlaced; 8 or 16 bits of gray, gray
// and alpha, RGB or RGBA; no transparent colour) is inflated and unfiltered
// here rather than by libpng: inflating is most of the decoding of a large
// picture, and this inflater takes a third of zlib's time. The samples come
// out as libpng gives them with the transforms set in Decode.

quint32 BigEndian32(const uchar* b) {
    return quint32(b[0]) << 24 | quint32(b[1]) << 16 | quint32(b[2]) << 8 | b[3];
}

// The bytes of consecutive IDAT chunks, from the data of the first one.
class IdatStream {
public:
    IdatStream(QIODevice& device, quint32 firstLength) : Device(device), Left(firstLength) {}
    // Up to capacity bytes; none at the end of the chunks or of the file.
    qint64 Read(uchar* into, qint64 capacity) {
        while (Left == 0) {
            uchar next[12]; // the checksum of the chunk read, the header of the next
            if (Ended || Device.read(reinterpret_cast<char*>(next), 12) != 12 ||
                std::memcmp(next + 8, "IDAT", 4) != 0) {
                Ended = true;
                return 0;
            }
            Left = BigEndian32(next + 4);
        }
        const qint64 got =
            Device.read(reinterpret_cast<char*>(into), std::min<qint64>(Left, capacity));
        if (got <= 0) {
            Ended = true;
            return 0;
        }
        Left -= quint32(got);
        return got;
    }

private:
    QIODevice& Device;
    quint32 Left;
    bool Ended = false;
};

// The Paeth filter undone a pixel at a time, its samples side by side in
// 16-bit lanes. The chain from one pixel to the next is what costs, so it is
// kept short, without branches and out of memory (a row is read from one
// buffer and written to another), and two rows are undone side by side: the
// second's pixel needs only the first's at the same place, so the processor
// runs the two chains at once. Reads and writes 8 bytes at every pixel: the
// buffers have room past their end.
struct PaethLanes {
    __m128i Zero = _mm_setzero_si128();
    __m128i Bytes = _mm_set1_epi16(0xFF);
    __m128i Load(const uchar* p) const {
        return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), Zero);
    }
    void Store(uchar* p, __m128i v) const {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(v, Zero));
    }
    __m128i Abs(__m128i v) const { return _mm_max_epi16(v, _mm_sub_epi16(Zero, v)); }
    static __m128i Choose(__m128i mask, __m128i yes, __m128i no) {
        return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
    }
    // The pixel from its filtered samples x, its left a, above b, above left c.
    __m128i Pixel(__m128i x, __m128i a, __m128i b, __m128i c) const {
        const __m128i bc = _mm_sub_epi16(b, c), ac = _mm_sub_epi16(a, c);
        const __m128i pa = Abs(bc), pb = Abs(ac), pc = Abs(_mm_add_epi16(bc, ac));
        const __m128i smallest = _mm_min_epi16(pc, _mm_min_epi16(pa, pb));
        const __m128i nearest =
            Choose(_mm_cmpeq_epi16(smallest, pa), a, Choose(_mm_cmpeq_epi16(smallest, pb), b, c));
        return _mm_and_si128(_mm_add_epi16(nearest, x), Bytes);
    }
};

// N consecutive rows under the Paeth filter; prior is the row above the
// first, unfiltered. Each row's pixel needs only the one above it, just
// made, so the N chains run at once.
template <size_t Step, int N>
void UnPaeth(const uchar* const* sources, uchar* const* rows, const uchar* prior, size_t length) {
    const PaethLanes lanes;
    __m128i a[N], c[N]; // left of the first pixels: zeros
    for (int k = 0; k < N; ++k)
        a[k] = c[k] = lanes.Zero;
    for (size_t i = 0; i < length; i += Step) {
        __m128i b = lanes.Load(prior + i);
        for (int k = 0; k < N; ++k) {
            a[k] = lanes.Pixel(lanes.Load(sources[k] + i), a[k], b, c[k]);
            lanes.Store(rows[k] + i, a[k]);
            c[k] = b;
            b = a[k];
        }
    }
}

// Runs UnPaeth for the bytes a pixel takes (8 for 8 and more).
template <int N>
void UnPaethRows(size_t step, const uchar* const* sources, uchar* const* rows, const uchar* prior,
                 size_t length) {
    switch (step) {
    case 1:
        return UnPaeth<1, N>(sources, rows, prior, length);
    case 2:
        return UnPaeth<2, N>(sources, rows, prior, length);
    case 3:
        return UnPaeth<3, N>(sources, rows, prior, length);
    case 4:
        return UnPaeth<4, N>(sources, rows, prior, length);
    case 6:
        return UnPaeth<6, N>(sources, rows, prior, length);
    default:
        return UnPaeth<8, N>(sources, rows, prior, length);
    }
}

// The filters that take the pixel to the left (Sub, Average and Paeth) are
// undone in waves of up to eight rows in byte lanes, where the processor has
// AVX2: a row alone is a chain from pixel to pixel, and the waves run eight
// chains at once. One register holds a pixel of each row, in a slot of four
// bytes (eight for 16-bit samples: four rows), row k a pixel behind row
// k - 1: the pixel above each one is then the one just made for the row
// before, one slot down, and the one above left is the one above at the step
// before. Every byte is worked out on its own, so the spare bytes of a slot
// (a pixel of three bytes in four) carry nothing into the others. Before its
// first pixel a row's slot holds zeros, which is what the filters take left
// of a row, and past its last pixel a row's slot feeds only slots past the
// last pixel of the rows below.
// Paeth: |b - c| and |a - c| come from saturated differences; |a + b - 2c| is
// their sum where b - c and a - c have the same sign (its saturation at 255
// changes no comparison with the other two, which are at most 255) and the
// difference of the two otherwise.
// Reads and writes a whole slot at every pixel: the buffers have room past
// their end, and a row's spare bytes are written over by its next pixel.
__attribute__((target("avx2"))) inline __m256i PaethPredictor(__m256i a, __m256i b, __m256i c) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i cb = _mm256_subs_epu8(c, b), ca = _mm256_subs_epu8(c, a);
    const __m256i pa = _mm256_or_si256(_mm256_subs_epu8(b, c), cb);
    const __m256i pb = _mm256_or_si256(_mm256_subs_epu8(a, c), ca);
    const __m256i opposite =
        _mm256_xor_si256(_mm256_cmpeq_epi8(cb, zero), _mm256_cmpeq_epi8(ca, zero));
    const __m256i pc = _mm256_blendv_epi8(
        _mm256_adds_epu8(pa, pb),
        _mm256_or_si256(_mm256_subs_epu8(pa, pb), _mm256_subs_epu8(pb, pa)), opposite);
    const __m256i least = _mm256_min_epu8(pa, _mm256_min_epu8(pb, pc));
    return _mm256_blendv_epi8(_mm256_blendv_epi8(c, b, _mm256_cmpeq_epi8(pb, least)), a,
                              _mm256_cmpeq_epi8(pa, least));
}

template <size_t Slot> __attribute__((target("avx2"))) inline __m128i LoadSlot(const uchar* p) {
    if constexpr (Slot == 4) {
        int v;
        std::memcpy(&v, p, 4);
        return _mm_cvtsi32_si128(v);
    } else {
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    }
}

// Slot K of a wave's register to p.
template <size_t Slot, int K>
__attribute__((target("avx2"), always_inline)) inline void StoreSlot(uchar* p, __m256i v) {
    constexpr int PerHalf = 16 / int(Slot);
    const __m128i half = K < PerHalf ? _mm256_castsi256_si128(v) : _mm256_extracti128_si256(v, 1);
    if constexpr (Slot == 4) {
        const int lane = _mm_extract_epi32(half, K % PerHalf);
        std::memcpy(p, &lane, 4);
    } else if constexpr (K % PerHalf == 0) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p), half);
    } else {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_unpackhi_epi64(half, half));
    }
}

// Slot K of a wave's register to out + K * outStride, for each K that is on.
template <size_t Slot, int... K, typename On>
__attribute__((target("avx2"), always_inline)) inline void
StoreSlots(std::integer_sequence<int, K...>, const On& on, uchar* out, ptrdiff_t outStride,
           __m256i v) {
    ((on(K) ? StoreSlot<Slot, K>(out + K * outStride, v) : void()), ...);
}

// Which rows of a wave are under which filter: all bytes of row k's slot
// set in the mask of its filter.
struct WaveFilters {
    __m256i Sub, Average, Paeth;
};

// One step of a wave over N rows, for each row k that has a pixel at this
// step (bit k of has; all of them unless Checked): its filtered bytes at
// in + k * inStride, the pixel made to out + k * outStride; the pixel above
// row 0's at above. left and aboveLeft carry the pixels left of and above
// left of every row's next one. Without Mixed every row is under the Paeth
// filter.
template <size_t Slot, int N, bool Checked, bool Mixed>
__attribute__((target("avx2"), always_inline)) inline void
WaveStep(__m256i& left, __m256i& aboveLeft, const uchar* above, const uchar* in, ptrdiff_t inStride,
         uchar* out, ptrdiff_t outStride, unsigned has, const WaveFilters& filters) {
    const auto on = [has](int k) { return k < N && (!Checked || (has >> k & 1) != 0); };
    __m128i x[8];
    for (int k = 0; k < 32 / int(Slot); ++k)
        x[k] = on(k) ? LoadSlot<Slot>(in + k * inStride) : _mm_setzero_si128();
    __m128i low, high;
    if constexpr (Slot == 4) {
        low = _mm_unpacklo_epi64(_mm_unpacklo_epi32(x[0], x[1]), _mm_unpacklo_epi32(x[2], x[3]));
        high = _mm_unpacklo_epi64(_mm_unpacklo_epi32(x[4], x[5]), _mm_unpacklo_epi32(x[6], x[7]));
    } else {
        low = _mm_unpacklo_epi64(x[0], x[1]);
        high = _mm_unpacklo_epi64(x[2], x[3]);
    }
    // Every row's pixel above: the row before's last, one slot up.
    __m256i b = _mm256_alignr_epi8(left, _mm256_permute2x128_si256(left, left, 0x08), 16 - Slot);
    if (on(0))
        b = _mm256_or_si256(b, _mm256_zextsi128_si256(LoadSlot<Slot>(above)));
    __m256i predictor = PaethPredictor(left, b, aboveLeft);
    if constexpr (Mixed) {
        // Average: the mean rounded down, from pavgb's rounded up.
        const __m256i mean =
            _mm256_sub_epi8(_mm256_avg_epu8(left, b),
                            _mm256_and_si256(_mm256_xor_si256(left, b), _mm256_set1_epi8(1)));
        predictor = _mm256_or_si256(_mm256_and_si256(filters.Paeth, predictor),
                                    _mm256_or_si256(_mm256_and_si256(filters.Average, mean),
                                                    _mm256_and_si256(filters.Sub, left)));
    }
    left =
        _mm256_add_epi8(_mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1), predictor);
    aboveLeft = b;
    StoreSlots<Slot>(std::make_integer_sequence<int, N>{}, on, out, outStride, left);
}

// N consecutive rows under the Sub, Average or Paeth filter (all Paeth
// without Mixed), Step bytes a pixel: their filter bytes and filtered bytes
// from source (at the filter byte), sourceStride apart, unfiltered into row,
// rowStride apart; prior is the row above the first, unfiltered.
template <size_t Step, size_t Slot, int N, bool Mixed>
__attribute__((target("avx2"))) void UnfilterWave(const uchar* source, ptrdiff_t sourceStride,
                                                  uchar* row, ptrdiff_t rowStride,
                                                  const uchar* prior, size_t length) {
    static_assert(Step <= Slot && N * Slot <= 32);
    WaveFilters filters{};
    if constexpr (Mixed) {
        alignas(32) uchar masks[3][32] = {};
        for (int k = 0; k < N; ++k) {
            const uchar filter = source[k * sourceStride];
            uchar* mask = masks[filter == 1 ? 0 : filter == 3 ? 1 : 2];
            std::fill_n(mask + k * Slot, Slot, uchar(0xFF));
        }
        filters.Sub = _mm256_load_si256(reinterpret_cast<const __m256i*>(masks[0]));
        filters.Average = _mm256_load_si256(reinterpret_cast<const __m256i*>(masks[1]));
        filters.Paeth = _mm256_load_si256(reinterpret_cast<const __m256i*>(masks[2]));
    }
    ++source;
    const ptrdiff_t width = ptrdiff_t(length / Step), step = ptrdiff_t(Step);
    // At step t row k makes its pixel t - k, k strides and k pixels back
    // from pixel t of the first row.
    const ptrdiff_t inStride = sourceStride - step, outStride = rowStride - step;
    __m256i left = _mm256_setzero_si256(), aboveLeft = left;
    // Every row has its pixel from step N - 1 up to the first row's last.
    const ptrdiff_t steps = width + N - 1, everyFrom = N - 1, everyTo = width;
    for (ptrdiff_t t = 0; t < steps;) {
        if (t == everyFrom && t < everyTo) {
            const uchar* in = source + t * step;
            uchar* out = row + t * step;
            const uchar* above = prior + t * step;
            for (; t < everyTo; ++t, in += step, out += step, above += step)
                WaveStep<Slot, N, false, Mixed>(left, aboveLeft, above, in, inStride, out,
                                                outStride, 0, filters);
            continue;
        }
        unsigned has = 0;
        for (int k = 0; k < N; ++k)
            has |= unsigned(t >= k && t - k < width) << k;
        // Within the buffers of the N rows (prior's has room for one pixel
        // past its end only).
        WaveStep<Slot, N, true, Mixed>(left, aboveLeft, prior + std::min(t, width - 1) * step,
                                       source + t * step, inStride, row + t * step, outStride, has,
                                       filters);
        ++t;
    }
}

template <size_t Step, size_t Slot, int N>
void UnfilterWaveOf(bool mixed, const uchar* source, ptrdiff_t sourceStride, uchar* row,
                    ptrdiff_t rowStride, const uchar* prior, size_t length) {
    if (mixed)
        UnfilterWave<Step, Slot, N, true>(source, sourceStride, row, rowStride, prior, length);
    else
        UnfilterWave<Step, Slot, N, false>(source, sourceStride, row, rowStride, prior, length);
}

// The largest wave for n rows (at most 8, or 4 of 16-bit samples) and
// pixels of Step bytes; returns the rows it undid.
template <size_t Step, size_t Slot>
size_t UnfilterWaves(size_t n, const uchar* source, ptrdiff_t sourceStride, uchar* row,
                     ptrdiff_t rowStride, const uchar* prior, size_t length) {
    const size_t rows = Slot == 4 && n >= 8 ? 8 : n >= 4 ? 4 : n >= 2 ? 2 : 1;
    bool mixed = false;
    for (size_t k = 0; k < rows; ++k)
        mixed = mixed || source[ptrdiff_t(k) * sourceStride] != 4;
    switch (rows) {
    case 8:
        UnfilterWaveOf<Step, Slot, 32 / Slot>(mixed, source, sourceStride, row, rowStride, prior,
                                              length);
        break;
    case 4:
        UnfilterWaveOf<Step, Slot, 4>(mixed, source, sourceStride, row, rowStride, prior, length);
        break;
    case 2:
        UnfilterWaveOf<Step, Slot, 2>(mixed, source, sourceStride, row, rowStride, prior, length);
        break;
    default:
        UnfilterWaveOf<Step, Slot, 1>(mixed, source, sourceStride, row, rowStride, prior, length);
    }
    return rows;
}

// Rows in waves, n of them at most, from source at the first's filter byte.
size_t UnfilterWaves(size_t step, size_t n, const uchar* source, ptrdiff_t sourceStride, uchar* row,
                     ptrdiff_t rowStride, const uchar* prior, size_t length) {
    switch (step) {
    case 1:
        return UnfilterWaves<1, 4>(n, source, sourceStride, row, rowStride, prior, length);
    case 2:
        return UnfilterWaves<2, 4>(n, source, sourceStride, row, rowStride, prior, length);
    case 3:
        return UnfilterWaves<3, 4>(n, source, sourceStride, row, rowStride, prior, length);
    case 4:
        return UnfilterWaves<4, 4>(n, source, sourceStride, row, rowStride, prior, length);
    case 6:
        return UnfilterWaves<6, 8>(n, source, sourceStride, row, rowStride, prior, length);
    default:
        return UnfilterWaves<8, 8>(n, source, sourceStride, row, rowStride, prior, length);
    }
}

// Undoes a row's filter from source into row, given the row before it
// (zeros for the first); false for an unknown filter.
bool Unfilter(uchar filter, const uchar* source, uchar* row, const uchar* prior, size_t length,
              size_t step) {
    switch (filter) {
    case 0:
        std::copy_n(source, length, row);
        return true;
    case 1:
        std::copy_n(source, step, row);
        for (size_t i = step; i < length; ++i)
            row[i] = uchar(source[i] + row[i - step]);
        return true;
    case 2: {
        size_t i = 0;
        for (; i + 16 <= length; i += 16)
            _mm_storeu_si128(
                reinterpret_cast<__m128i*>(row + i),
                _mm_add_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i)),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(prior + i))));
        for (; i < length; ++i)
            row[i] = uchar(source[i] + prior[i]);
        return true;
    }
    case 3:
        for (size_t i = 0; i < step; ++i)
            row[i] = uchar(source[i] + (prior[i] >> 1));
        for (size_t i = step; i < length; ++i)
            row[i] = uchar(source[i] + ((row[i - step] + prior[i]) >> 1));
        return true;
    case 4:
        UnPaethRows<1>(step, &source, &row, prior, length);
        return true;
    default:
        return false;
    }
}

// A 16-bit sample to 8 bits, rounded as libpng's png_set_scale_16 does.
inline uchar Scale16(const uchar* sample) {
    const int high = sample[0];
    return uchar(high + (((int(sample[1]) - high + 128) * 65535) >> 24));
}

// Scale16 eight samples at a time: it is the high byte, one more where the
// low byte is over it by more than 128, one less where under it by more.
__attribute__((target("ssse3"))) size_t Scale16Ssse3(const uchar* s, uchar* out, size_t count) {
    const __m128i bytes = _mm_set1_epi16(0xFF), over = _mm_set1_epi16(128),
                  under = _mm_set1_epi16(-128);
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 2 * i));
        const __m128i high = _mm_and_si128(v, bytes), low = _mm_srli_epi16(v, 8);
        const __m128i d = _mm_sub_epi16(low, high);
        // The comparisons give -1 where true.
        const __m128i r =
            _mm_add_epi16(_mm_sub_epi16(high, _mm_cmpgt_epi16(d, over)), _mm_cmplt_epi16(d, under));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(r, r));
    }
    return i;
}

// count 16-bit samples to 8 bits.
void ScaleSamples(const uchar* s, uchar* out, size_t count) {
    for (size_t i = Ssse3() ? Scale16Ssse3(s, out, count) : 0; i < count; ++i)
        out[i] = Scale16(s + 2 * i);
}

__attribute__((target("ssse3"))) size_t GrayToRgbSsse3(const uchar* gray, uchar* rgb,
                                                       size_t width) {
    const __m128i first = _mm_setr_epi8(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5),
                  second = _mm_setr_epi8(5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10),
                  third =
                      _mm_setr_epi8(10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15);
    size_t x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m128i g = _mm_loadu_si128(reinterpret_cast<const __m128i*>(gray + x));
        __m128i* out = reinterpret_cast<__m128i*>(rgb + 3 * x);
        _mm_storeu_si128(out, _mm_shuffle_epi8(g, first));
        _mm_storeu_si128(out + 1, _mm_shuffle_epi8(g, second));
        _mm_storeu_si128(out + 2, _mm_shuffle_epi8(g, third));
    }
    return x;
}

// 8-bit gray into RGB.
void GrayToRgb(const uchar* gray, uchar* rgb, size_t width) {
    for (size_t x = Ssse3() ? GrayToRgbSsse3(gray, rgb, width) : 0; x < width; ++x)
        rgb[3 * x] = rgb[3 * x + 1] = rgb[3 * x + 2] = gray[x];
}

__attribute__((target("ssse3"))) size_t GrayAlphaToRgbaSsse3(const uchar* ga, uchar* rgba,
                                                             size_t width) {
    const __m128i first = _mm_setr_epi8(0, 0, 0, 1, 2, 2, 2, 3, 4, 4, 4, 5, 6, 6, 6, 7),
                  second =
                      _mm_setr_epi8(8, 8, 8, 9, 10, 10, 10, 11, 12, 12, 12, 13, 14, 14, 14, 15);
    size_t x = 0;
    for (; x + 8 <= width; x += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ga + 2 * x));
        __m128i* out = reinterpret_cast<__m128i*>(rgba + 4 * x);
        _mm_storeu_si128(out, _mm_shuffle_epi8(v, first));
        _mm_storeu_si128(out + 1, _mm_shuffle_epi8(v, second));
    }
    return x;
}

// 8-bit gray and alpha into RGBA.
void GrayAlphaToRgba(const uchar* ga, uchar* rgba, size_t width) {
    for (size_t x = Ssse3() ? GrayAlphaToRgbaSsse3(ga, rgba, width) : 0; x < width; ++x) {
        rgba[4 * x] = rgba[4 * x + 1] = rgba[4 * x + 2] = ga[2 * x];
        rgba[4 * x + 3] = ga[2 * x + 1];
    }
}

// What the rows of a plain PNG hold, and how they become RGB.
struct PlainRows {
    int Width = 0, Height = 0, Type = 0, Depth = 8;
    int Channels = 1;           // samples a pixel as stored
    bool Keyed = false;         // a transparent colour: pixels of it are white
    quint16 Key[3] = {};        // gray, or red, green and blue, at the depth
    uchar Palette[256][3] = {}; // composited on white; indices past it are black

    size_t RowBytes() const { return (size_t(Width) * size_t(Channels) * size_t(Depth) + 7) / 8; }
    // The bytes the filters step back: a whole pixel, at least one.
    size_t Step() const { return std::max<size_t>(1, size_t(Channels) * size_t(Depth) / 8); }
};

// A sample of a row stored with fewer than 8 bits, leftmost first.
inline int Packed(const uchar* row, size_t x, int depth) {
    const size_t bit = x * size_t(depth);
    return (row[bit / 8] >> (8 - depth - int(bit % 8))) & ((1 << depth) - 1);
}

inline int Sample16(const uchar* s) {
    return s[0] << 8 | s[1];
}

// An unfiltered row into RGB, as libpng gives it with the transforms set in
// Decode and the transparency composited on white.
void ToRgb(const PlainRows& p, const uchar* s, uchar* rgb, std::vector<uchar>& rgba) {
    const size_t width = size_t(p.Width);
    switch (p.Type) {
    case PNG_COLOR_TYPE_PALETTE:
        for (size_t x = 0; x < width; ++x, rgb += 3) {
            const uchar* colour = p.Palette[p.Depth == 8 ? s[x] : Packed(s, x, p.Depth)];
            rgb[0] = colour[0];
            rgb[1] = colour[1];
            rgb[2] = colour[2];
        }
        return;
    case PNG_COLOR_TYPE_GRAY:
        if (!p.Keyed && p.Depth >= 8) {
            const uchar* gray = s;
            if (p.Depth == 16) {
                ScaleSamples(s, rgba.data(), width);
                gray = rgba.data();
            }
            GrayToRgb(gray, rgb, width);
            return;
        }
        for (size_t x = 0; x < width; ++x, rgb += 3) {
            int raw, gray;
            if (p.Depth < 8) {
                raw = Packed(s, x, p.Depth);
                gray = raw * 255 / ((1 << p.Depth) - 1);
            } else if (p.Depth == 8) {
                raw = gray = s[x];
            } else {
                raw = Sample16(s + 2 * x);
                gray = Scale16(s + 2 * x);
            }
            rgb[0] = rgb[1] = rgb[2] = uchar(p.Keyed && raw == p.Key[0] ? 255 : gray);
        }
        return;
    case PNG_COLOR_TYPE_RGB:
        if (!p.Keyed) {
            if (p.Depth == 8)
                std::copy_n(s, 3 * width, rgb);
            else
                ScaleSamples(s, rgb, 3 * width);
            return;
        }
        for (size_t x = 0; x < width; ++x, rgb += 3) {
            bool key;
            if (p.Depth == 8) {
                const uchar* v = s + 3 * x;
                key = v[0] == p.Key[0] && v[1] == p.Key[1] && v[2] == p.Key[2];
                std::copy_n(v, 3, rgb);
            } else {
                const uchar* v = s + 6 * x;
                key = Sample16(v) == p.Key[0] && Sample16(v + 2) == p.Key[1] &&
                      Sample16(v + 4) == p.Key[2];
                for (int k = 0; k < 3; ++k)
                    rgb[k] = Scale16(v + 2 * k);
            }
            if (key)
                rgb[0] = rgb[1] = rgb[2] = 255;
        }
        return;
    default: { // with alpha: gray and alpha, or RGBA
        if (p.Channels == 4) {
            if (p.Depth == 8) {
                RgbaOnWhite(s, rgb, p.Width);
            } else {
                ScaleSamples(s, rgba.data(), 4 * width);
                RgbaOnWhite(rgba.data(), rgb, p.Width);
            }
            return;
        }
        // Gray and alpha, at 16 bits scaled first (into rgb, taken next).
        const uchar* ga = s;
        if (p.Depth == 16) {
            ScaleSamples(s, rgb, 2 * width);
            ga = rgb;
        }
        GrayAlphaToRgba(ga, rgba.data(), width);
        RgbaOnWhite(rgba.data(), rgb, p.Width);
    }
    }
}

// The rows of a plain PNG whose chunks before the pixels libpng has read;
// the device stands at the data of the first IDAT chunk. The work is
// counted as it is done (see MaxPngWork) and the reading stopped past it.
QString ReadPlainRows(QIODevice& device, quint32 firstLength, const PlainRows& p, PixelSink& sink) {
    const size_t step = p.Step();
    const size_t stride = p.RowBytes() + 1; // with the filter byte
    const int height = p.Height;
    // A batch of rows is inflated at a time, so that narrow pictures do not
    // cost a call a row; rows of up to a megabyte go eight at a time or a
    // multiple of eight, so that the filters' waves are eight rows deep.
    const size_t batch = std::clamp<size_t>(
        stride <= (size_t(1) << 20) ? std::max<size_t>((size_t(1) << 18) / stride / 8, 1) * 8 : 1,
        1, size_t(height));
    // The rows as inflated, the same unfiltered, and the last one of the
    // batch before (zeros before the first), with room for wide reads.
    const size_t spaced = stride + 8; // the Paeth filter writes 8 bytes at the last pixel
    std::vector<uchar> rows(stride * batch + 8), unfiltered(spaced * batch), last(stride + 8, 0),
        input(1 << 16), rgba;
    rgba.resize(4 * size_t(p.Width)); // samples scaled or spread out on the way to RGB
    quint64 work = 0;
    const auto tooMuch = [] {
        return QStringLiteral("decoding it would take more than about 2 seconds");
    };
    IdatStream idat(device, firstLength);
    auto state = std::make_unique<inflate_state>();
    isal_inflate_init(state.get());
    // Raw deflate: the zlib header is checked here, its checksum is skipped.
    state->crc_flag = ISAL_DEFLATE;
    uchar header[2];
    for (int got = 0; got < 2;) {
        const qint64 n = idat.Read(header + got, 2 - got);
        if (n <= 0)
            return QStringLiteral(" ");
        got += int(n);
    }
    if ((header[0] & 0x0F) != 8 || (header[0] >> 4) > 7 || (header[1] & 0x20) != 0 ||
        (header[0] * 256 + header[1]) % 31 != 0)
        return QStringLiteral(" ");
    for (int y = 0; y < height;) {
        const size_t count = std::min<size_t>(batch, size_t(height - y));
        state->next_out = rows.data();
        state->avail_out = uint32_t(count * stride);
        while (state->avail_out > 0) {
            if (state->block_state == ISAL_BLOCK_FINISH)
                return QStringLiteral(" ");
            if (state->avail_in == 0) {
                const qint64 n = idat.Read(input.data(), qint64(input.size()));
                if (n <= 0)
                    return QStringLiteral(" ");
                state->next_in = input.data();
                state->avail_in = uint32_t(n);
            }
            const uint32_t before = state->avail_in + state->avail_out;
            const uint32_t given = state->avail_in;
            if (isal_inflate(state.get()) != ISAL_DECOMP_OK)
                return QStringLiteral(" ");
            work += PngInputWork * (given - state->avail_in);
            if (work > MaxPngWork)
                return tooMuch();
            if (state->avail_in + state->avail_out == before &&
                state->block_state != ISAL_BLOCK_FINISH && state->avail_in > 0)
                return QStringLiteral(" ");
        }
        for (size_t i = 0; i < count; ++i)
            work += (stride - 1) * (rows[i * stride] == 4 ? 1 + PngPaethWork : 1);
        if (work > MaxPngWork)
            return tooMuch();
        for (size_t i = 0; i < count;) {
            const uchar* source = rows.data() + i * stride;
            uchar* row = unfiltered.data() + i * spaced + 1;
            const uchar* prior = i == 0 ? last.data() + 1 : row - spaced;
            // Rows under the filters that take the pixel to the left go in
            // waves.
            const auto waved = [](uchar filter) { return filter == 1 || filter >= 3; };
            if (Avx2() && waved(source[0]) && source[0] <= 4) {
                size_t n = 1;
                while (i + n < count && waved(source[n * stride]) && source[n * stride] <= 4)
                    ++n;
                i += UnfilterWaves(step, n, source, ptrdiff_t(stride), row, ptrdiff_t(spaced),
                                   prior, stride - 1);
                continue;
            }
            // Runs of rows under the Paeth filter go four or two at a time.
            size_t run = 1;
            while (run < 4 && i + run < count && source[0] == 4 && source[run * stride] == 4)
                ++run;
            if (run >= 2) {
                const size_t n = run == 4 ? 4 : 2;
                const uchar* sources[4];
                uchar* outputs[4];
                for (size_t k = 0; k < n; ++k) {
                    sources[k] = source + k * stride + 1;
                    outputs[k] = row + k * spaced;
                }
                if (n == 4)
                    UnPaethRows<4>(step, sources, outputs, prior, stride - 1);
                else
                    UnPaethRows<2>(step, sources, outputs, prior, stride - 1);
                i += n;
            } else {
                if (!Unfilter(source[0], source + 1, row, prior, stride - 1, step))
                    return QStringLiteral(" ");
                ++i;
            }
        }
        for (size_t i = 0; i < count; ++i, ++y) {
            ToRgb(p, unfiltered.data() + i * spaced + 1, sink.Row(), rgba);
            sink.Push();
            if (sink.Stopped())
                return StoppedReading();
        }
        std::copy_n(unfiltered.data() + (count - 1) * spaced, stride, last.data());
    }
    return QString();
}

// Everything that a longjmp may leave lives outside this frame.
bool Decode(QIODevice& device, png_structp png, png_infop info, PixelSink& sink, QString& refusal,
            std::vector<uchar>& row, std::vector<uchar>& whole) {
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    png_read_info(png, info);
    const int width = int(png_get_image_width(png, info));
    const int height = int(png_get_image_height(png, info));
    const int colourType = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    refusal = sink.Begin(QSize(width, height));
    if (!refusal.isEmpty())
        return false;
    if (png_get_interlace_type(png, info) == PNG_INTERLACE_NONE && !device.isSequential()) {
        // libpng stopped at the data of the first IDAT chunk, past its header.
        uchar chunk[8];
        const qint64 at = device.pos() - 8;
        if (at > 0 && device.seek(at) && device.read(reinterpret_cast<char*>(chunk), 8) == 8 &&
            std::memcmp(chunk + 4, "IDAT", 4) == 0) {
            static const int Channels[] = {1, 0, 3, 1, 2, 0, 4};
            PlainRows plain;
            plain.Width = width;
            plain.Height = height;
            plain.Type = colourType;
            plain.Depth = depth;
            plain.Channels = Channels[colourType];
            const int mask = depth == 16 ? 0xFFFF : (1 << std::min(depth, 8)) - 1;
            png_bytep alphas = nullptr;
            int alphaCount = 0;
            png_color_16p key = nullptr;
            if (png_get_tRNS(png, info, &alphas, &alphaCount, &key) != 0) {
                plain.Keyed = colourType != PNG_COLOR_TYPE_PALETTE && key != nullptr;
                if (plain.Keyed && colourType == PNG_COLOR_TYPE_GRAY)
                    plain.Key[0] = quint16(key->gray & mask);
                else if (plain.Keyed)
                    plain.Key[0] = quint16(key->red & mask),
                    plain.Key[1] = quint16(key->green & mask),
                    plain.Key[2] = quint16(key->blue & mask);
            }
            png_colorp colours = nullptr;
            int colourCount = 0;
            if (colourType == PNG_COLOR_TYPE_PALETTE &&
                png_get_PLTE(png, info, &colours, &colourCount) != 0) {
                for (int i = 0; i < std::min(colourCount, 256); ++i) {
                    const uchar rgba[4] = {
                        colours[i].red, colours[i].green, colours[i].blue,
                        uchar(alphas != nullptr && i < alphaCount ? alphas[i] : 255)};
                    RgbaOnWhite(rgba, plain.Palette[i], 1);
                }
            }
            refusal = ReadPlainRows(device, BigEndian32(chunk), plain, sink);
            return refusal.isEmpty();
        }
        return false;
    }
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    bool alpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0;
    if (png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_set_tRNS_to_alpha(png);
        alpha = true;
    }
    if (depth == 16)
        png_set_scale_16(png);
    if ((colourType & PNG_COLOR_MASK_COLOR) == 0)
        png_set_gray_to_rgb(png);
    const int passes = png_set_interlace_handling(png);
    if (passes > 1 && qint64(width) * height > MaxInterlacedPngPixels) {
        refusal = QStringLiteral("an interlaced PNG of %1x%2 pixels is too large: at most %3 "
                                 "megapixels")
                      .arg(width)
                      .arg(height)
                      .arg(MaxInterlacedPngPixels / 1000000);
        return false;
    }
    png_read_update_info(png, info);
    const size_t channels = alpha ? 4 : 3;
    const size_t rowBytes = size_t(width) * channels;
    if (png_get_rowbytes(png, info) != rowBytes)
        png_error(png, "unexpected row layout");
    if (passes > 1) {
        // Each pass fills every row a little: the whole picture is needed.
        whole.resize(rowBytes * size_t(height));
        for (int pass = 0; pass < passes; ++pass)
            for (int y = 0; y < height; ++y)
                png_read_row(png, whole.data() + rowBytes * size_t(y), nullptr);
        for (int y = 0; y < height; ++y) {
            const uchar* source = whole.data() + rowBytes * size_t(y);
            uchar* target = sink.Row();
            if (alpha)
                RgbaOnWhite(source, target, width);
            else
                std::copy(source, source + rowBytes, target);
            sink.Push();
            if (sink.Stopped()) {
                refusal = StoppedReading();
                return false;
            }
        }
    } else {
        if (alpha)
            row.resize(rowBytes);
        for (int y = 0; y < height; ++y) {
            uchar* target = sink.Row();
            if (alpha) {
                png_read_row(png, row.data(), nullptr);
                RgbaOnWhite(row.data(), target, width);
            } else {
                png_read_row(png, target, nullptr);
            }
            sink.Push();
            if (sink.Stopped()) {
                refusal = StoppedReading();
                return false;
            }
        }
    }
    png_read_end(png, nullptr);
    return true;
}

} // namespace

void SetPngSimd(bool on) {
    Simd.store(on, std::memory_order_relaxed);
}

QString DecodePng(QIODevice& device, PixelSink& sink) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Warn);
    if (png == nullptr)
        return QStringLiteral(" ");
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return QStringLiteral(" ");
    }
    png_set_read_fn(png, &device, ReadFromDevice);
    // Checksums cost a fifth of the decoding of a large picture and protect
    // nothing here: a damaged stream still fails in the inflation or the
    // filters, and chunks past the pixels do not matter.
    png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
#ifdef PNG_IGNORE_ADLER32
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    QString refusal;
    std::vector<uchar> row, whole;
    bool decoded = false;
    try {
        decoded = Decode(device, png, info, sink, refusal, row, whole);
    } catch (const std::bad_alloc&) {
        refusal = QStringLiteral("out of memory");
    }
    png_destroy_read_struct(&png, &info, nullptr);
    if (decoded)
        return QString();
    return refusal.isEmpty() ? QStringLiteral(" ") : refusal;
}

} // namespace tg
