// The render styles on a 12 megapixel photo at 300 columns, through the real
// window: one size-slider step (a new working image and samples, the cells
// and the drawing of the view) in each style.
#include "app/Application.h"
#include "app/DialogSeam.h"
#include "app/TForm1.h"
#include "convert/ArtSession.h"
#include "convert/Picture.h"

#include <QComboBox>
#include <QFileDialog>
#include <QSlider>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

QTemporaryDir* Folder = nullptr;

// A 4000 x 3000 photo-like JPEG, made once; TESSAGLYPH_PHOTO names another.
const QString& PhotoPath() {
    static const QString path = [] {
        if (qEnvironmentVariableIsSet("TESSAGLYPH_PHOTO"))
            return qEnvironmentVariable("TESSAGLYPH_PHOTO");
        const QString file = Folder->filePath(QStringLiteral("photo.jpg"));
        QImage photo(4000, 3000, QImage::Format_RGB32);
        quint32 seed = 1;
        for (int y = 0; y < photo.height(); ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(photo.scanLine(y));
            for (int x = 0; x < photo.width(); ++x) {
                seed = seed * 1664525u + 1013904223u;
                const int n = int(seed >> 29);
                row[x] = qRgb((x / 16 + n) & 255, (y / 12 + n) & 255, ((x + y) / 28) & 255);
            }
        }
        photo.save(file, "JPEG", 90);
        return file;
    }();
    return path;
}

TForm1& WindowWithPhoto() {
    static TForm1* window = [] {
        auto* form = new TForm1(Folder->path());
        form->FirstStart = false;
        form->show();
        SetModalRunner([](QDialog& dialog) {
            auto& files = dynamic_cast<QFileDialog&>(dialog);
            files.selectFile(PhotoPath());
            static_cast<QDialog&>(files).accept();
            return files.result();
        });
        form->OpenImage();
        SetModalRunner({});
        return form;
    }();
    return *window;
}

// One size step at 300 columns (shapes, blocks, braille) or 150 cells
// (classic, two characters a cell), the default symbols.
void StyleSizeStep(benchmark::State& state) {
    TForm1& form = WindowWithPhoto();
    const int style = int(state.range(0));
    form.ComboBoxStyle->setCurrentIndex(style);
    const int width = style == 0 ? 150 : 300;
    form.TrackBarSize->setValue(width);
    int step = width;
    for (auto _ : state) {
        step = step == width ? width - 1 : width;
        form.TrackBarSize->setValue(step);
    }
    state.SetLabel(form.ComboBoxStyle->currentText().toStdString());
    state.counters["rows"] = double(form.ArtLines.size());
}
BENCHMARK(StyleSizeStep)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The cells alone, as the session renders them for the window and the
// converter: 300 columns of shapes from the 95 printable ASCII symbols.
void ShapesRender(benchmark::State& state) {
    tg::PictureLoad load = tg::LoadPicture(PhotoPath());
    tg::ArtSession session;
    session.SetStyle(*tg::ArtStyleNamed(QStringLiteral("shapes")));
    tg::SymbolChoice choice;
    choice.PresetText.clear();
    for (char c = ' '; c <= '~'; ++c)
        choice.PresetText += QLatin1Char(c);
    session.SetSymbols(choice);
    session.TakePicture(std::move(load.Image), QSize(), 300);
    int width = 300;
    for (auto _ : state) {
        width = width == 300 ? 299 : 300;
        session.SetWidth(width);
        benchmark::DoNotOptimize(session.Render());
    }
    state.counters["cells"] = double(session.CellSize().width() * session.CellSize().height());
}
BENCHMARK(ShapesRender)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication application(argc, argv);
    QTemporaryDir folder;
    Folder = &folder;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
