// The Image page's history on a 12-megapixel picture: undoing a flip or a
// quarter turn reverses it; undoing a free turn replays the steps before it
// on the picture as taken; both should stay well under a second.
#include "convert/ArtSession.h"

#include <benchmark/benchmark.h>

namespace {

QImage Photo(int width, int height) {
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const int detail = ((x * 7) ^ (y * 13)) & 31;
            row[3 * x] = uchar(x * 200 / width + detail);
            row[3 * x + 1] = uchar(y * 200 / height + detail);
            row[3 * x + 2] = uchar(2 * detail);
        }
    }
    return image;
}

// Undo and redo of the last of: a flip, a quarter turn and (arg 1) a free
// turn of 30 degrees.
void UndoRedo(benchmark::State& state) {
    tg::ArtSession session;
    session.KeepHistory(true);
    session.TakePicture(Photo(4000, 3000), QSize(), 300);
    session.Flip(tg::FlipDirection::Horizontal);
    session.Turn(90);
    if (state.range(0) == 1)
        session.Turn(30);
    for (auto _ : state) {
        session.Undo();
        benchmark::DoNotOptimize(session.Picture().Picture().constBits());
        session.Redo();
        benchmark::DoNotOptimize(session.Picture().Picture().constBits());
    }
}
BENCHMARK(UndoRedo)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
