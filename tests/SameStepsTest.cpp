// The converter and the window take the same steps through the same session:
// after the same steps the converter's rows are the window's ArtLines, byte
// for byte, on pictures larger than the widest working image.
#include "common/TextCodec.h"
#include "tests/TestSupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QPushButton>
#include <QSlider>

namespace {

// Every pixel different, with a dark bar near the top left, so flips, turns
// and sizes show in the rows.
QImage Photo(int width, int height) {
    // Red grows with x, green grows with y, blue is (x+y)%256, and a flat dark bar breaks the
    // gradient. For 400x300 the bar covers x 41 to 132 and y 38 to 74, since 400/3 is 133 and
    // 300/8 is 37 with integer division.
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool bar = x > width / 10 && x < width / 3 && y > height / 8 && y < height / 4;
            image.setPixelColor(x, y,
                                bar ? QColor(10, 20, 30)
                                    : QColor(x * 255 / width, y * 255 / height, (x + y) % 256));
        }
    return image;
}

// One step, as the window's control takes it and as the converter's option.
struct Step {
    enum Kind {
        Width,
        FlipH,
        FlipV,
        Turn90,
        Turn180,
        Turn270,
        Free,
        Bright,
        Contrast,
        Satur,
        Sentence,
        Symbol
    } What;
    // Used by Width, Free, Bright, Contrast and Satur; the other kinds ignore it.
    int Value = 0;
};

// Turns the steps into converter options in the same order. The cases rely on that order: a width
// taken before or after a free turn gives different sizes.
QStringList Arguments(const std::vector<Step>& steps) {
    QStringList out;
    for (const Step& s : steps) {
        const QString v = QString::number(s.Value);
        switch (s.What) {
        case Step::Width:
            out << "--width" << v;
            break;
        case Step::FlipH:
            out << "--flip"
                << "h";
            break;
        case Step::FlipV:
            out << "--flip"
                << "v";
            break;
        case Step::Turn90:
            out << "--rotate"
                << "-90";
            break; // the button turns counter-clockwise
        case Step::Turn180:
            out << "--rotate"
                << "180";
            break;
        // Turn270 maps to --rotate 90, the opposite sign from Turn90.
        case Step::Turn270:
            out << "--rotate"
                << "90";
            break;
        case Step::Free:
            out << "--rotate" << v;
            break;
        case Step::Bright:
            out << "--brightness" << v;
            break;
        case Step::Contrast:
            out << "--contrast" << v;
            break;
        case Step::Satur:
            out << "--saturation" << v;
            break;
        case Step::Sentence:
            // The converter gets the sentence "ASCII "; in the window, Take picks custom radio
            // button 1 for this step.
            out << "--sentence"
                << "ASCII ";
            break;
        case Step::Symbol:
            // "@" matches EditSymbol's default text in the window.
            out << "--symbol"
                << "@";
            break;
        }
    }
    return out;
}

class SameStepsTest : public WindowTest {
protected:
    // Takes one step through the window's own controls, so the same signal paths run as when a
    // user acts.
    void Take(const Step& s) {
        switch (s.What) {
        case Step::Width:
            Form->TrackBarSize->setValue(s.Value);
            break;
        case Step::FlipH:
            Form->ButtonFlipH->click();
            break;
        case Step::FlipV:
            Form->ButtonFlipV->click();
            break;
        case Step::Turn90:
            Form->ButtonRotate90->click();
            break;
        case Step::Turn180:
            Form->Button180->click();
            break;
        case Step::Turn270:
            Form->ButtonRotate270->click();
            break;
        case Step::Free:
            // The free turn asks for its angle through an input dialog, so a handler that types
            // the value and accepts is queued first.
            Dialogs->Then([text = QString::number(s.Value)](QDialog& dialog) {
                auto& query = dynamic_cast<QInputDialog&>(dialog);
                query.setTextValue(text);
                query.accept();
                return query.result();
            });
            Form->ButtonRotateFree->click();
            break;
        case Step::Bright:
            Form->TrackBarBrightness->setValue(s.Value);
            break;
        case Step::Contrast:
            Form->TrackBarContrast->setValue(s.Value);
            break;
        case Step::Satur:
            Form->TrackBarSaturation->setValue(s.Value);
            break;
        case Step::Sentence:
            // Checks the custom box, then picks the second choice of the custom radio group.
            Form->CheckBoxCustom->click();
            Form->RadioGroupCustomItems->button(1)->click();
            break;
        case Step::Symbol:
            // The random check box starts checked, so one click turns it off.
            Form->CheckBoxRandom->click();
            break;
        }
    }
};

// For each case, the converter runs on the picture with the steps as options. Then a fresh window
// opens the same picture and takes the same steps, and its working size and ArtLines bytes must
// match the converter's.
TEST_F(SameStepsTest, ConverterRowsAreTheWindowsArtLines) {
    const QString png = WritePicture(QStringLiteral("images/photo.png"), Photo(400, 300));
    const QString tall = WritePicture(QStringLiteral("images/tall.png"), Photo(310, 720));
    using S = Step;
    // Work sizes worked by hand. The tall 310x720 picture at width 100 is 100x232 (720*100/310),
    // and the quarter turn makes it 232x100. Width 60 before a 30-degree turn gives 75x69, but
    // after it gives 60x55.
    const struct {
        QString Picture;
        std::vector<Step> Steps;
        QSize Work; // the working size after the steps
    } cases[] = {
        {png, {}, {300, 225}},
        {png, {{S::Free, 30}}, {373, 345}},
        {png, {{S::Width, 60}, {S::Free, 30}}, {75, 69}},
        {png, {{S::Free, 30}, {S::Width, 60}}, {60, 55}},
        {png, {{S::Width, 80}, {S::Turn90}, {S::FlipH}, {S::Bright, 30}}, {60, 80}},
        {png, {{S::FlipV}, {S::Turn270}, {S::Width, 50}, {S::Contrast, 40}}, {50, 66}},
        {png,
         {{S::Contrast, -20}, {S::Turn180}, {S::Free, -45}, {S::Width, 120}, {S::Satur, -60}},
         {120, 120}},
        {png, {{S::Width, 40}, {S::Free, 15}, {S::Turn90}, {S::Free, 20}, {S::Sentence}}, {54, 58}},
        {tall,
         {{S::Width, 100}, {S::Symbol}, {S::FlipH}, {S::Turn90}, {S::Bright, -40}},
         {232, 100}},
    };
    for (const auto& c : cases) {
        const QStringList arguments = QStringList{c.Picture} + Arguments(c.Steps);
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const ConverterRun run = RunConverter(arguments);
        ASSERT_EQ(run.Status, 0) << run.Err.toStdString();

        // A new window for each case, so no setting from the previous case carries over.
        Form = std::make_unique<TForm1>(Folder.path());
        Form->FirstStart = false;
        Form->show();
        Open(c.Picture);
        for (const Step& s : c.Steps)
            Take(s);
        EXPECT_EQ(Form->WorkView.size(), c.Work);
        // LinesToBytes encodes the window's lines into bytes for comparison with the converter's
        // output.
        EXPECT_EQ(run.Out, tg::LinesToBytes(Form->ArtLines));
        EXPECT_EQ(Form->ArtLines.size(), c.Work.height());
    }
    EXPECT_TRUE(Dialogs->Errors.isEmpty()) << Dialogs->Errors.join(' ').toStdString();
    EXPECT_EQ(Dialogs->Unexpected, 0);
}

} // namespace

namespace {

// The window's style controls and the converter's options give the same
// cells, and Export writes the converter's bytes.
TEST_F(SameStepsTest, StylesGiveTheConvertersCellsAndExportItsBytes) {
    // For each style case, a fresh window at width 40 gets the same settings and then exports
    // ANSI, PNG and SVG. Each exported file must equal the converter's output for the same
    // options.
    const QString png = WritePicture(QStringLiteral("images/photo.png"), Photo(400, 300));
    const struct {
        int Style;
        bool Invert;
        int Dither;
        int Free; // a free turn after the width, 0 for none
        QStringList Arguments;
        bool Gray = false, FgOnly = false;
    } cases[] = {
        {1, false, 0, 0, {"--style", "shapes"}},
        {2, false, 0, 0, {"--style", "blocks"}},
        {3, true, 2, 0, {"--style", "braille", "--invert", "--dither", "diffusion"}},
        {1, false, 1, 0, {"--style", "shapes", "--dither", "ordered"}},
        {0, true, 2, 0, {"--invert", "--dither", "diffusion"}},
        {2, false, 0, 30, {"--rotate", "30", "--style", "blocks"}},
        {2, false, 0, 0, {"--style", "blocks", "--grayscale", "--fg-only"}, true, true},
        {1, false, 0, 0, {"--style", "shapes", "--fg-only"}, false, true},
        {0, false, 0, 0, {"--grayscale"}, true, false},
    };
    // run numbers the output files so the cases do not overwrite each other.
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Arguments.join(' ').toStdString());
        ++run;
        Form = std::make_unique<TForm1>(Folder.path());
        Form->FirstStart = false;
        Form->show();
        Open(png);
        Form->TrackBarSize->setValue(40);
        if (c.Free != 0)
            Take({Step::Free, c.Free});
        Form->CheckBoxInvert->setChecked(c.Invert);
        Form->ComboBoxDither->setCurrentIndex(c.Dither);
        Form->CheckBoxGrayscale->setChecked(c.Gray);
        Form->CheckBoxFgOnly->setChecked(c.FgOnly);
        Form->ComboBoxStyle->setCurrentIndex(c.Style);
        // setCurrentIndex does not emit activated, since only user choices emit it, so the signal
        // is emitted by hand.
        emit Form->ComboBoxStyle->activated(c.Style);
        for (const char* type : {"ansi", "png", "svg"}) {
            // The ansi type is saved with the .ans suffix; png and svg use their own names as
            // suffixes.
            const QString name = QStringLiteral("out%1.").arg(run) +
                                 (QLatin1String(type) == QLatin1String("ansi") ? "ans" : type);
            const QString out = Path(QStringLiteral("saves/") + name);
            const ConverterRun converted = RunConverter(
                QStringList{png, "--width", "40", "-f", type, "-o", Path(name)} + c.Arguments);
            ASSERT_EQ(converted.Status, 0) << converted.Err.toStdString();
            Dialogs->Then([out](QDialog& dialog) {
                auto& files = dynamic_cast<QFileDialog&>(dialog);
                // Selects the name filter whose pattern holds this suffix before choosing the
                // file.
                const QString pattern = QFileInfo(out).suffix();
                for (const QString& filter : files.nameFilters())
                    if (filter.contains(QStringLiteral("*.") + pattern))
                        files.selectNameFilter(filter);
                files.selectFile(out);
                static_cast<QDialog&>(files).accept();
                return files.result();
            });
            Form->MExport->trigger();
            QFile exported(out), written(Path(name));
            ASSERT_TRUE(exported.open(QIODevice::ReadOnly)) << type;
            ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << type;
            // The export must match the converter's file byte for byte.
            EXPECT_EQ(exported.readAll(), written.readAll()) << type;
        }
    }
    EXPECT_TRUE(Dialogs->Errors.isEmpty()) << Dialogs->Errors.join(' ').toStdString();
    EXPECT_EQ(Dialogs->Unexpected, 0);
}

} // namespace
