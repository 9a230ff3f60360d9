// One keystroke on the Text page: a 20-character text typed into EditText
// is drawn, walked and put into RichEditText, which lays out and paints it.
// The argument is the rendering font's size in points.
//
// BannerBench --line POINTS draws the 2000-character line of LongLine at
// that size and writes its rows to standard output as tessaglyph-banner
// writes bare rows, without the command's bound on the cells, so that
// bench/compare_banner.sh can time the whole pipeline as a process.
#include "app/Application.h"
#include "app/TForm1.h"
#include "banner/Banner.h"
#include "common/TextCodec.h"

#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

const QString Typed = QStringLiteral("Tessaglyph banner 20");

QString LongText() {
    return QStringLiteral("Tessaglyph banner ").repeated(112).left(2000);
}

// The window lives until main closes it, before the application ends.
std::unique_ptr<TForm1> Window;

TForm1& TextPage() {
    static QTemporaryDir folder;
    if (Window == nullptr) {
        Window = std::make_unique<TForm1>(folder.path());
        Window->FirstStart = false;
        Window->show();
        QApplication::setActiveWindow(Window.get());
        Window->PageControl2->setCurrentWidget(Window->TabSheetText);
        Window->EditText->setFocus();
    }
    return *Window;
}

// The keystroke as the user makes it: the last character is typed again
// (alternately removed and added), the handler renders, and the box is laid
// out and painted before the next key.
void Keystroke(benchmark::State& state) {
    TForm1& form = TextPage();
    form.Banner.Font = QFont(QStringLiteral("Courier New"), int(state.range(0)));
    form.EditText->setText(Typed);
    QCoreApplication::processEvents();
    bool full = true;
    for (auto _ : state) {
        full = !full;
        form.EditText->setText(full ? Typed : Typed.left(19));
        form.RichEditText->viewport()->repaint();
        QCoreApplication::processEvents();
    }
    form.EditText->setText(Typed);
    state.SetLabel(QStringLiteral("%1x%2 pixels, %3 rows")
                       .arg(form.BannerBitmap.width())
                       .arg(form.BannerBitmap.height())
                       .arg(form.RichEditText->document()->blockCount())
                       .toStdString());
}
BENCHMARK(Keystroke)->Arg(8)->Arg(36)->Arg(72)->Arg(200)->Unit(benchmark::kMillisecond);

// The widget-free part alone: drawing the text and walking its pixels.
void RenderRows(benchmark::State& state) {
    tg::BannerSession session;
    session.Text = Typed;
    session.Font = QFont(QStringLiteral("Courier New"), int(state.range(0)));
    for (auto _ : state) {
        session.Render();
        benchmark::DoNotOptimize(session.Rows.size());
    }
}
BENCHMARK(RenderRows)->Arg(8)->Arg(36)->Arg(72)->Unit(benchmark::kMillisecond);

// A line of 2000 characters drawn at 8 to 200 points: the text is drawn a
// few glyphs at a time, so the cost grows with the pixels, not with the
// square of the length.
void LongLine(benchmark::State& state) {
    const QString text = LongText();
    const QFont font(QStringLiteral("Courier New"), int(state.range(0)));
    QSize size;
    for (auto _ : state)
        size = tg::DrawBannerBitmap(text, font).size();
    state.SetLabel(
        QStringLiteral("%1x%2 pixels").arg(size.width()).arg(size.height()).toStdString());
}
BENCHMARK(LongLine)->Arg(8)->Arg(48)->Arg(49)->Arg(72)->Unit(benchmark::kMillisecond);

// The rows of the long line at the size, as the command writes bare rows.
int WriteLongLine(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    tg::BannerSession session;
    session.Text = LongText();
    session.Font.setPointSize(QByteArray(argv[2]).toInt());
    session.Render();
    const QByteArray bytes = tg::LinesToBytes(session.Rows);
    return std::fwrite(bytes.data(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size()) ? 0
                                                                                              : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3 && QByteArray(argv[1]) == "--line")
        return WriteLongLine(argc, argv);
    TApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Window.reset();
    return 0;
}
