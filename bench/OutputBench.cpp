// Writing the converted picture: the HTML page of the largest working image
// and the GIF of a full result view.
#include "common/TextCodec.h"
#include "convert/Render.h"
#include "output/HtmlWriter.h"
#include "output/ImageWriter.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>

namespace {

// A working image of many colours: hue across, value down.
QImage Work(int width, int height) {
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y, QColor::fromHsv(x * 359 / width, 200, 40 + y * 215 / height));
    return image;
}

void BM_BuildHtml(benchmark::State& state) {
    const QImage work = Work(300, 225);
    const tg::ArtText art = tg::RenderArtText(work, QStringLiteral("#MHOKLwaso*,. "), false);
    tg::HtmlPage page;
    page.Work = work;
    page.Lines = art.Lines;
    page.Title = QStringLiteral("bench");
    for (auto _ : state)
        benchmark::DoNotOptimize(tg::LinesToBytes(tg::BuildHtml(page)));
}
BENCHMARK(BM_BuildHtml)->Unit(benchmark::kMillisecond);

void BM_EncodeGif(benchmark::State& state) {
    // The result view as drawn: antialiased glyphs in many colours.
    const QImage work = Work(60, 45);
    const tg::ArtText art = tg::RenderArtText(work, QStringLiteral("#MHOKLwaso*,. "), false);
    QImage bitmap(634, 531, QImage::Format_RGB32);
    tg::GlyphCache glyphs(QFont(QStringLiteral("Courier New"), 8));
    tg::DrawArt(bitmap, work, art, glyphs, tg::CellPitch(8), Qt::white);
    for (auto _ : state)
        benchmark::DoNotOptimize(tg::EncodeGif(bitmap));
}
BENCHMARK(BM_EncodeGif)->Unit(benchmark::kMillisecond);

// The converter's bitmap of a 4000 x 3000 photo at width 300: 3840 x 2880
// pixels of antialiased glyphs in the photo's colours.
const QImage& LargeBitmap() {
    static const QImage bitmap = [] {
        QImage work(300, 225, QImage::Format_RGB888);
        for (int y = 0; y < 225; ++y)
            for (int x = 0; x < 300; ++x) {
                const int detail = ((x * 7) ^ (y * 13)) & 31;
                work.setPixelColor(x, y,
                                   QColor(x * 200 / 300 + detail, y * 200 / 225 + detail,
                                          (x + y) * 100 / 525 + 2 * detail));
            }
        const tg::ArtText art = tg::RenderArtText(work, QStringLiteral("#MHOKLwaso*,. "), false);
        QImage image(3840, 2880, QImage::Format_RGB32);
        tg::GlyphCache glyphs(QFont(QStringLiteral("Courier New"), 8));
        tg::DrawArt(image, work, art, glyphs, tg::CellPitch(8), Qt::white);
        return image;
    }();
    return bitmap;
}

// The mean difference of two images, per channel, 0 to 255.
double MeanError(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_RGB888),
                 y = b.convertToFormat(QImage::Format_RGB888);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const uchar* p = x.constScanLine(row);
        const uchar* q = y.constScanLine(row);
        for (int i = 0; i < 3 * x.width(); ++i)
            sum += std::abs(p[i] - q[i]);
    }
    return sum / (3.0 * x.width() * x.height());
}

// The large bitmap in an encoding: its size in bytes, and for GIF the mean
// error of its palette.
void EncodeLarge(benchmark::State& state, const char* format) {
    const QImage& bitmap = LargeBitmap();
    QByteArray bytes;
    for (auto _ : state) {
        bytes = tg::EncodeImage(bitmap, format);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["bytes"] = double(bytes.size());
    if (QByteArray(format) == "gif")
        state.counters["mean_error"] = MeanError(QImage::fromData(bytes, "GIF"), bitmap);
}
BENCHMARK_CAPTURE(EncodeLarge, gif, "gif")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(EncodeLarge, png, "png")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--mean-error") {
        // OutputBench --mean-error A B: the mean difference of two pictures.
        const QImage a(QString::fromLocal8Bit(argv[2])), b(QString::fromLocal8Bit(argv[3]));
        if (a.isNull() || a.size() != b.size())
            return 1;
        std::printf("%.4f\n", MeanError(a, b));
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
