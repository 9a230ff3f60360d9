// The least a text conversion of a JPEG can cost: libjpeg decodes at the
// scale tessaglyph-convert picks (1/2, 1/4 or 1/8, staying at least as wide
// as the rows), the rows are resampled linearly and written in the default
// symbols, two characters a pixel, CR LF line ends. For a JPEG without an
// orientation tag, at a width where the decoded picture is less than twice
// as wide as the rows (so the pyramid reads the decoded picture itself, as
// at --width 300 of a 4000-pixel-wide photo), these are the same bytes as
// `tessaglyph-convert PICTURE --width N`. Nothing but libjpeg and the C
// library is loaded.
// Usage: jpeg-floor PICTURE WIDTH
#include <cmath>
#include <cstdio>
#include <cstdlib>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

struct Tap {
    int I0, I1, W1;
};

// As ResampleLinear's taps: sample positions at pixel centres, clamped.
static Tap* MakeTaps(int target, int source) {
    Tap* taps = static_cast<Tap*>(std::malloc(sizeof(Tap) * size_t(target)));
    const double scale = double(source) / target;
    for (int i = 0; i < target; ++i) {
        double pos = (i + 0.5) * scale - 0.5;
        if (pos < 0)
            pos = 0;
        if (pos > source - 1)
            pos = source - 1;
        const int i0 = int(pos);
        taps[i].I0 = i0;
        taps[i].I1 = i0 + 1 < source ? i0 + 1 : source - 1;
        taps[i].W1 = int(std::lround((pos - i0) * 256));
    }
    return taps;
}

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("Usage: jpeg-floor PICTURE WIDTH\n", stderr);
        return 2;
    }
    FILE* file = std::fopen(argv[1], "rb");
    const int width = std::atoi(argv[2]);
    if (file == nullptr || width < 1)
        return 1;
    // The file whole in memory, as the converter reads it: libjpeg's
    // decoder runs its fast path on a buffer that holds a whole block.
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    auto* bytes = static_cast<unsigned char*>(std::malloc(size_t(size)));
    if (size <= 0 || std::fread(bytes, 1, size_t(size), file) != size_t(size))
        return 1;
    struct jpeg_decompress_struct info;
    struct jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    const int fullWidth = int(info.image_width), fullHeight = int(info.image_height);
    int denom = 1;
    while (denom < 8 && fullWidth / (denom * 2) >= width)
        denom *= 2;
    info.out_color_space = JCS_RGB;
    info.scale_num = 1;
    info.scale_denom = unsigned(denom);
    jpeg_start_decompress(&info);
    const int w = int(info.output_width), h = int(info.output_height);
    auto* image = static_cast<unsigned char*>(std::malloc(size_t(w) * h * 3));
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = image + size_t(info.output_scanline) * w * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);

    // The working height follows the picture's full size.
    long long height = static_cast<long long>(width) * fullHeight / fullWidth;
    if (height < 1)
        height = 1;
    Tap* xs = MakeTaps(width, w);
    Tap* ys = MakeTaps(int(height), h);
    static const char Symbols[] = "#MHOKLwaso*,. ";
    const int count = sizeof Symbols - 1, step = 255 / count;
    auto* line = static_cast<char*>(std::malloc(size_t(width) * 2 + 2));
    for (int y = 0; y < height; ++y) {
        const unsigned char* r0 = image + size_t(ys[y].I0) * w * 3;
        const unsigned char* r1 = image + size_t(ys[y].I1) * w * 3;
        const int wy = ys[y].W1;
        for (int x = 0; x < width; ++x) {
            const Tap t = xs[x];
            int sum = 0;
            for (int k = 0; k < 3; ++k) {
                const int top = r0[3 * t.I0 + k] * (256 - t.W1) + r0[3 * t.I1 + k] * t.W1;
                const int bottom = r1[3 * t.I0 + k] * (256 - t.W1) + r1[3 * t.I1 + k] * t.W1;
                sum += (top * (256 - wy) + bottom * wy + 32768) >> 16;
            }
            int index = sum / 3 / step;
            index = index < 1 ? 1 : index > count ? count : index;
            line[2 * x] = line[2 * x + 1] = Symbols[index - 1];
        }
        line[2 * width] = '\r';
        line[2 * width + 1] = '\n';
        std::fwrite(line, 1, size_t(width) * 2 + 2, stdout);
    }
    return 0;
}
