// The Editor page through the real window: growing the canvas, drawing one
// cell with the mouse up to its repaint, and saving and loading a full
// 1000 x 1000 canvas through the dialogs. The tools on their own: a line and
// a box across a 10000 x 10000 canvas, a fill of 1,000,000 cells and a paste
// of 1000 lines, each with its undo (the aim: 50 ms each).
#include "app/Application.h"
#include "app/CharGrid.h"
#include "app/DialogSeam.h"
#include "app/TForm1.h"

#include "editor/EditorTools.h"
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Set by main to a temporary folder on its own stack, so Window and FullFile may only be called
// while main is running the benchmarks.
QTemporaryDir* Folder = nullptr;

// The form is built on the first call only, then shown with the Editor page current. Events are
// processed so that the page is laid out before any timing starts. main deletes it.
TForm1& Window() {
    static TForm1* window = [] {
        auto* form = new TForm1(Folder->path());
        form->FirstStart = false;
        form->show();
        form->PageControl2->setCurrentWidget(form->TabSheetEditor);
        QCoreApplication::processEvents();
        return form;
    }();
    return *window;
}

void SetCanvas(TForm1& form, int width, int height) {
    form.CSpinEditCanvasWidth->setValue(width);
    form.CSpinEditCanvasHeight->setValue(height);
}

// A 1000 x 1000 file of mixed characters.
const QString& FullFile() {
    // Written once into Folder. Each cell takes one of 90 printable codes starting at 33: row 1,
    // column 2 gives 33 + (7 + 6) % 90 = 46, a '.'. The CR LF ends make 1000 rows of 1002 bytes.
    static const QString path = [] {
        const QString file = Folder->filePath(QStringLiteral("full.txt"));
        QByteArray bytes;
        for (int row = 0; row < 1000; ++row) {
            for (int col = 0; col < 1000; ++col)
                bytes += char(33 + (row * 7 + col * 3) % 90);
            bytes += "\r\n";
        }
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
        return file;
    }();
    return path;
}

// Installs a runner that answers the next file dialog by selecting path and accepting it, so no
// dialog waits for a user. path is captured by value, so it outlives this call. If a dialog other
// than a QFileDialog reaches the runner, the reference dynamic_cast throws std::bad_cast. Callers
// reset the runner with SetModalRunner({}).
void Choose(const QString& path) {
    SetModalRunner([path](QDialog& dialog) {
        auto& files = dynamic_cast<QFileDialog&>(dialog);
        files.selectFile(path);
        // QFileDialog declares accept as protected, so it is called through the QDialog base.
        // Virtual dispatch still runs QFileDialog's version.
        static_cast<QDialog&>(files).accept();
        return files.result();
    });
}

// Both events are sent synchronously, so the view has handled the whole click before this returns.
// The release reports no buttons held.
void Click(QWidget* view, QPoint at) {
    QMouseEvent press(QEvent::MouseButtonPress, at, view->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, view->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &release);
}

// 100 x 100 to 1000 x 1000, repainted.
void ResizeCanvas(benchmark::State& state) {
    TForm1& form = Window();
    for (auto _ : state) {
        // Shrinking runs untimed, so each timed step is a grow from 100 x 100 to 1000 x 1000 plus
        // its repaint.
        state.PauseTiming();
        SetCanvas(form, 100, 100);
        form.StringGrid1->viewport()->repaint();
        state.ResumeTiming();
        SetCanvas(form, 1000, 1000);
        form.StringGrid1->viewport()->repaint();
    }
}
BENCHMARK(ResizeCanvas)->Unit(benchmark::kMillisecond);

// A click on a cell of a full canvas of the given size, up to its repaint.
void DrawCell(benchmark::State& state) {
    TForm1& form = Window();
    SetCanvas(form, int(state.range(0)), int(state.range(0)));
    Choose(FullFile());
    form.ButtonEditorLoad->click();
    // The loaded file has been chosen; the runner is cleared so it answers no later dialog.
    SetModalRunner({});
    QWidget* view = form.StringGrid1->viewport();
    int n = 0;
    for (auto _ : state) {
        // The clicks cycle through the top-left 20 x 20 cells, column first. For example, n = 25
        // gives column 5, row 1, and the pattern repeats every 400 clicks.
        const QPoint at = form.StringGrid1->CellRect(n % 20, n / 20 % 20).center();
        ++n;
        Click(view, at);
        // Only the clicked cell's rectangle is repainted, at once rather than queued.
        view->repaint(form.StringGrid1->CellRect(form.StringGrid1->currentColumn(),
                                                 form.StringGrid1->currentRow()));
    }
}
BENCHMARK(DrawCell)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void SaveFull(benchmark::State& state) {
    TForm1& form = Window();
    SetCanvas(form, 1000, 1000);
    Choose(FullFile());
    form.ButtonEditorLoad->click();
    const QString target = Folder->filePath(QStringLiteral("saved.txt"));
    // The load above has already used the first runner; from here on, every save dialog is
    // answered with saved.txt.
    Choose(target);
    for (auto _ : state)
        form.ButtonEditorSaveClick();
    SetModalRunner({});
}
BENCHMARK(SaveFull)->Unit(benchmark::kMillisecond);

void LoadFull(benchmark::State& state) {
    TForm1& form = Window();
    SetCanvas(form, 1000, 1000);
    Choose(FullFile());
    for (auto _ : state) {
        // Every iteration reads the whole million-cell file again through the answered dialog.
        form.ButtonEditorLoadClick();
        form.StringGrid1->viewport()->repaint();
    }
    SetModalRunner({});
}
BENCHMARK(LoadFull)->Unit(benchmark::kMillisecond);

// A drag of a tool from one cell to another (one undo step), or its undo.
void ToolDrag(benchmark::State& state, const char* tool, int side, tg::CellPos from, tg::CellPos to,
              bool undo) {
    tg::EditorSession session;
    session.SetSize(side, side);
    tg::EditorTools tools(session);
    tools.Choose(tg::ToolIndex(tool));
    tools.State.Options.Box = tg::BoxStyle::Light;
    tools.State.Options.Line = tg::LineStyle::Box;
    // Press, move and release together make one drag, which ends as one undo step.
    const auto drag = [&] {
        tools.Press({from});
        tools.Move({to});
        tools.Release({to});
    };
    for (auto _ : state) {
        // Only one half of each iteration is timed. The other half, drag or undo, runs paused so
        // the next iteration starts from an empty canvas.
        if (undo) {
            state.PauseTiming();
            drag();
            state.ResumeTiming();
            session.Undo();
        } else {
            drag();
            state.PauseTiming();
            session.Undo();
            state.ResumeTiming();
        }
    }
}

void LineAcross10000(benchmark::State& state) {
    // The drag runs corner to corner, so the diagonal spans all 10000 rows.
    ToolDrag(state, "SpeedButtonLine", 10000, {0, 0}, {9999, 9999}, state.range(0) != 0);
}
BENCHMARK(LineAcross10000)->Arg(0)->Arg(1)->ArgName("undo")->Unit(benchmark::kMillisecond);

void BoxAcross10000(benchmark::State& state) {
    ToolDrag(state, "SpeedButtonRect", 10000, {0, 0}, {9999, 9999}, state.range(0) != 0);
}
BENCHMARK(BoxAcross10000)->Arg(0)->Arg(1)->ArgName("undo")->Unit(benchmark::kMillisecond);

// 1000 x 1000 empty cells take the drawing character.
void Fill1000000(benchmark::State& state) {
    // Press and release on the same central cell of the empty canvas.
    ToolDrag(state, "SpeedButtonFill", 1000, {500, 500}, {500, 500}, state.range(0) != 0);
}
BENCHMARK(Fill1000000)->Arg(0)->Arg(1)->ArgName("undo")->Unit(benchmark::kMillisecond);

// 1000 lines of 100 characters pasted and put down with Enter.
void Paste1000Lines(benchmark::State& state) {
    tg::EditorSession session;
    // The canvas is 2000 x 2000, so 1000 lines of 100 characters placed at (5, 5) fit inside it.
    session.SetSize(2000, 2000);
    tg::EditorTools tools(session);
    QString text;
    for (int line = 0; line < 1000; ++line) {
        for (int col = 0; col < 100; ++col)
            text += QChar(u'!' + (line * 7 + col * 3) % 90);
        text += QLatin1Char('\n');
    }
    const bool undo = state.range(0) != 0;
    const auto paste = [&] {
        // Every paste starts from the same caret with no selection, whatever the previous paste or
        // undo left behind.
        tools.State.Selection = {};
        tools.State.Caret = {5, 5};
        tools.Paste(text);
        tools.Key(tg::ToolKey::Enter);
    };
    for (auto _ : state) {
        if (undo) {
            state.PauseTiming();
            paste();
            state.ResumeTiming();
            session.Undo();
        } else {
            paste();
            state.PauseTiming();
            session.Undo();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(Paste1000Lines)->Arg(0)->Arg(1)->ArgName("undo")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Set unconditionally, so the window never needs a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication application(argc, argv);
    QTemporaryDir folder;
    Folder = &folder;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The form must be deleted here, while the application and the folder it was built on still
    // exist. If no benchmark ran, this call builds it first.
    delete &Window();
    return 0;
}
