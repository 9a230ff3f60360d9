// What a desktop application does, through the real window: the menus and
// their keys, the recent pictures, the Image page's undo and redo, the
// sliders, the window's state, the one-character boxes, the open dialog's
// filter, the wallpaper on a desktop it does not know, the font dialog's
// texts, the "saves" folder of an installed program and the options panel
// at a large scale.
#include "app/ArtScrollView.h"
#include "app/FontDialog.h"
#include "app/IniFile.h"
#include "common/AppFolders.h"
#include "output/Wallpaper.h"
#include "tests/ShellSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QFontDialog>
#include <QImageReader>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSlider>
#include <QStatusBar>
#include <QTest>
#include <QTextEdit>
#include <QUrl>
#include <QWheelEvent>
#include <functional>

namespace {

// The controls of the Image page that the history brings back.
struct ImageState {
    // Slider positions of the Image page, in the order StateOf reads them.
    int Brightness, Contrast, Saturation, Size;
    // The size box's text is kept beside TrackBarSize, so an undo that moves one but not the other
    // makes two states differ.
    QString SizeBox;
    bool Custom;
    QString CustomText;
    // The worked picture. The defaulted comparison compares QImage by size, format and pixels, so
    // a turn or flip that is left behind shows up here.
    QImage Work;
    // The text lines of the result, compared as a whole list.
    QStringList Lines;
    // Defaulted, so every member above takes part in the comparison.
    bool operator==(const ImageState&) const = default;
};

// Reads every control that the history restores, straight from the form's widgets and fields. A
// snapshot taken before a step can then be compared with the form after an undo.
ImageState StateOf(const TForm1& form) {
    return {form.TrackBarBrightness->value(),
            form.TrackBarContrast->value(),
            form.TrackBarSaturation->value(),
            form.TrackBarSize->value(),
            form.EditImageSize->text(),
            form.CheckBoxCustom->isChecked(),
            form.EditSymbols->text(),
            form.WorkView,
            form.ArtLines};
}

} // namespace

using Desktop = WindowTest;

TEST_F(Desktop, UndoAndRedoWalkTheImagePageBackToThePictureAsOpened) {
    Open(WritePicture("ramp.png", Gradient(90, 60)));
    // The open Edit menu shows what there is to take back or make again.
    const auto menuShows = [this](bool undo, bool redo) {
        // The menu is never shown on screen. aboutToShow is emitted by hand so the form sets the
        // enabled state of Undo and Redo, and aboutToHide ends that round.
        emit Form->MEdit->aboutToShow();
        EXPECT_EQ(Form->MUndo->isEnabled(), undo);
        EXPECT_EQ(Form->MRedo->isEnabled(), redo);
        emit Form->MEdit->aboutToHide();
    };
    // A picture that has just been opened has no history in either direction.
    menuShows(false, false);
    // states[0] is the picture as opened. Each step appends the state it leaves, so states[i] is
    // what the first i steps produce.
    std::vector<ImageState> states{StateOf(*Form)};
    const std::vector<std::function<void()>> steps = {
        [&] { Form->ButtonFlipH->click(); },       [&] { Form->TrackBarBrightness->setValue(40); },
        [&] { Form->TrackBarSize->setValue(50); }, [&] { Form->ButtonRotate90->click(); },
        [&] { Form->CheckBoxCustom->click(); },    [&] { Form->TrackBarContrast->setValue(-30); },
    };
    // The steps are of several kinds: two buttons, three sliders and a check box, each recorded
    // right after it runs.
    for (const auto& step : steps) {
        step();
        states.push_back(StateOf(*Form));
    }
    // A free turn of 30 degrees, taken back by Undo without opening again.
    Dialogs->Then([](QDialog& dialog) {
        // The handler fills the input dialog with the angle and accepts it.
        dynamic_cast<QInputDialog&>(dialog).setTextValue(QStringLiteral("30"));
        return int(QDialog::Accepted);
    });
    Form->ButtonRotateFree->click();
    states.push_back(StateOf(*Form));
    // The free turn changes the picture's size. This guards that the last step really took effect
    // before it is undone.
    ASSERT_NE(states.back().Work.size(), states[states.size() - 2].Work.size());

    // Now there is something to undo and nothing to redo.
    menuShows(true, false);
    // Walks from the last state down to states[0]. With seven steps, the first undo must give
    // states[6] and the seventh must give states[0].
    for (size_t i = states.size() - 1; i > 0; --i) {
        Form->MUndo->trigger();
        EXPECT_TRUE(StateOf(*Form) == states[i - 1]) << "undo to " << i - 1;
    }
    // Back at the start, the form's own fields match the opened 90 by 60 ramp: no brightness and a
    // width of 90.
    EXPECT_EQ(Form->Brightness, 0);
    EXPECT_EQ(Form->ArtWidth, 90);
    // With every step taken back, Undo is off and Redo is on.
    menuShows(false, true);
    // Redo retraces the same states forward and ends at states.back().
    for (size_t i = 1; i < states.size(); ++i) {
        Form->MRedo->trigger();
        EXPECT_TRUE(StateOf(*Form) == states[i]) << "redo to " << i;
    }

    // The keys work on the Image page: Ctrl+Z and Ctrl+Shift+Z.
    QApplication::setActiveWindow(Form.get());
    // The keys go to a slider of the Image page, so the shortcuts must reach the form from a
    // focused child.
    Form->TrackBarSize->setFocus();
    QTest::keyClick(Form->TrackBarSize, Qt::Key_Z, Qt::ControlModifier);
    // Ctrl+Z takes back only the last step, the free turn.
    EXPECT_TRUE(StateOf(*Form) == states[states.size() - 2]);
    // With Shift added, the same key redoes that step.
    QTest::keyClick(Form->TrackBarSize, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(StateOf(*Form) == states.back());

    // A new picture starts a new history.
    Open(WritePicture("other.png", Gradient(40, 40)));
    // Opening drops the old history, so an Undo right after opening changes nothing.
    const ImageState opened = StateOf(*Form);
    Form->MUndo->trigger();
    EXPECT_TRUE(StateOf(*Form) == opened);
    EXPECT_TRUE(Dialogs->Errors.isEmpty());
}

TEST_F(Desktop, SlidersShowTheirValuesResetOnDoubleClickAndTheSizeBoxTakesANumber) {
    // The picture is 120 pixels wide, which is the value the size slider returns to on a double
    // click.
    Open(WritePicture("wide.png", Gradient(120, 40)));
    // Each row names a slider, its value label (none for the size slider), a value to set and the
    // value a double click must restore.
    const struct {
        QSlider* Slider;
        QLabel* Value;
        int Set, Reset;
    } cases[] = {
        {Form->TrackBarBrightness, Form->LabelBrightnessValue, 250, 0},
        {Form->TrackBarContrast, Form->LabelContrastValue, -40, 0},
        {Form->TrackBarSaturation, Form->LabelSaturationValue, 75, 0},
        {Form->TrackBarSize, nullptr, 33, 120}, // the width Open set
    };
    Form->PageControl1->setCurrentWidget(Form->TabSheetColor);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Slider->objectName().toStdString());
        c.Slider->setValue(c.Set);
        if (c.Value != nullptr) {
            EXPECT_EQ(c.Value->text(), QString::number(c.Set));
        }
        // A double click at the slider's centre must bring it back to its reset value, whatever
        // value was set.
        QTest::mouseDClick(c.Slider, Qt::LeftButton, {}, c.Slider->rect().center());
        EXPECT_EQ(c.Slider->value(), c.Reset);
        if (c.Value != nullptr) {
            EXPECT_EQ(c.Value->text(), QStringLiteral("0"));
        }
    }
    // The resets reach the form's fields too, not only the widgets.
    EXPECT_EQ(Form->Brightness, 0);
    EXPECT_EQ(Form->ArtWidth, 120);

    // The size box: a typed number (clamped to the range) sets the size; a
    // text that is no number leaves it.
    const struct {
        const char* Typed;
        int Width;
    } typed[] = {{"75", 75}, {"9", 10}, {"abc", 10}, {"", 10}, {"300", 300}};
    // Traced: "75" gives 75. "9" is below the range and becomes 10. "abc" and "" are no numbers
    // and keep that 10. "300" is taken as it is.
    for (const auto& t : typed) {
        SCOPED_TRACE(t.Typed);
        Form->EditImageSize->setText(QString::fromLatin1(t.Typed));
        // setText does not emit editingFinished, so the signal is emitted by hand, as if the user
        // had left the box.
        emit Form->EditImageSize->editingFinished();
        // An accepted number moves four things together: the field, the slider, the box's own text
        // (rewritten to the clamped value) and the width of the worked picture.
        EXPECT_EQ(Form->ArtWidth, t.Width);
        EXPECT_EQ(Form->TrackBarSize->value(), t.Width);
        EXPECT_EQ(Form->EditImageSize->text(), QString::number(t.Width));
        EXPECT_EQ(Form->WorkView.width(), t.Width);
    }
}

TEST_F(Desktop, FileMenuOpensSavesAndKeepsTheTenRecentPictures) {
    // Twelve pictures, two more than the list keeps, each of a different width.
    QStringList paths;
    for (int i = 0; i < 12; ++i)
        paths.append(WritePicture(QStringLiteral("p%1.png").arg(i), Gradient(20 + i, 20)));
    // The first picture goes through the File menu's open dialog; the rest go through Open.
    Dialogs->ChooseFile(paths[0]);
    Form->MOpen->trigger();
    // ImageFileName keeps only the file name, without its folder.
    EXPECT_EQ(Form->ImageFileName, "p0.png");
    for (int i = 1; i < 12; ++i)
        Open(paths[i]);
    // After p0 to p11 the list held p11 down to p2. Moving p5 to the top closes its gap, so p6
    // comes next to p4, and p2 stays last.
    Open(paths[5]); // opened again: it moves to the top, not twice in the list
    // Newest first, ten entries.
    QStringList expected = {paths[5], paths[11], paths[10], paths[9], paths[8],
                            paths[7], paths[6],  paths[4],  paths[3], paths[2]};
    EXPECT_EQ(Form->RecentPictures, expected);
    const QList<QAction*> entries = Form->MRecent->actions();
    // The menu mirrors the list, one action for each path.
    ASSERT_EQ(entries.size(), 10);
    EXPECT_TRUE(entries[0]->text().endsWith(paths[5]));
    // The tenth entry's number carries its accelerator mark inside "10".
    EXPECT_TRUE(entries[9]->text().startsWith("1&0 "));

    // An entry opens its picture from any page.
    Form->PageControl2->setCurrentWidget(Form->TabSheetEditor);
    // entries[3] is p9, after p5, p11 and p10. Opening it also switches to the Image page and
    // moves p9 to the top of the list.
    entries[3]->trigger();
    EXPECT_EQ(Form->ImageFileName, "p9.png");
    EXPECT_EQ(Form->PageControl2->currentWidget(), Form->TabSheetImage);
    EXPECT_EQ(Form->RecentPictures.first(), paths[9]);

    // One that is gone says so and leaves the list.
    QFile::remove(paths[7]);
    // The index is taken from the list as it is now, because opening p9 reordered it and the menu
    // follows the list.
    const int gone = int(Form->RecentPictures.indexOf(paths[7]));
    Form->MRecent->actions()[gone]->trigger();
    EXPECT_FALSE(Form->RecentPictures.contains(paths[7]));
    // The status bar names the file without its folder, and the picture shown stays p9.
    EXPECT_EQ(Form->StatusBar1->currentMessage(), "Cannot read picture p7.png");
    EXPECT_EQ(Form->ImageFileName, "p9.png");

    // Save of the page shown.
    Dialogs->Cancel();
    // With the Image page shown, Save opens SaveDialog1; with the Text page shown, it opens
    // SaveDialog3. Both dialogs are cancelled, so only their names are compared.
    Form->MSave->trigger();
    Form->PageControl2->setCurrentWidget(Form->TabSheetText);
    Dialogs->Cancel();
    Form->MSave->trigger();
    EXPECT_EQ(Dialogs->Opened.mid(Dialogs->Opened.size() - 2),
              QStringList({"SaveDialog1", "SaveDialog3"}));

    // The list is kept in the settings file under keys of its own and read
    // back at the next start.
    const QStringList kept = Form->RecentPictures;
    // Closing writes the settings file.
    Form->close();
    const IniFile ini(Form->SettingsFileName());
    // The keys count from File1, so kept[0] is under File1 and kept[8] under File9. File10 is
    // absent and reads back as the empty default.
    EXPECT_EQ(ini.ReadString(QStringLiteral("Recent"), QStringLiteral("File1"), {}), kept[0]);
    EXPECT_EQ(ini.ReadString(QStringLiteral("Recent"), QStringLiteral("File9"), {}), kept[8]);
    EXPECT_EQ(ini.ReadString(QStringLiteral("Recent"), QStringLiteral("File10"), {}), QString());
    // A new window on the same folder reads the list back, with its nine menu entries.
    Form = std::make_unique<TForm1>(Folder.path());
    EXPECT_EQ(Form->RecentPictures, kept);
    EXPECT_EQ(Form->MRecent->actions().size(), 9);
}

TEST_F(Desktop, APictureNamedOnTheCommandLineOpens) {
    // As a file manager's "Open with" passes it: a path or a file URL, after
    // any options; nothing named leaves the window as it is.
    const QString path = WritePicture(QStringLiteral("named picture.png"), Gradient(33, 21));
    // The Editor page is made current first, so the page switch that opening makes can be seen.
    Form->PageControl2->setCurrentWidget(Form->TabSheetEditor);
    // With no arguments, the page stays as it was.
    Form->OpenArguments({});
    EXPECT_EQ(Form->PageControl2->currentWidget(), Form->TabSheetEditor);
    // The same picture is passed once as a local path and once as a file URL.
    for (const QString& argument : {path, QUrl::fromLocalFile(path).toString()}) {
        SCOPED_TRACE(argument.toStdString());
        Form->ImageFileName.clear();
        // The option before the picture must be passed over.
        Form->OpenArguments({QStringLiteral("--reverse"), argument});
        EXPECT_EQ(Form->ImageFileName, "named picture.png");
        // PanelSize shows the picture's width by height.
        EXPECT_EQ(Form->PanelSize->text(), "33x21");
        EXPECT_EQ(Form->PageControl2->currentWidget(), Form->TabSheetImage);
    }
    // A path to no file gives a status message.
    Form->OpenArguments({Path(QStringLiteral("missing.png"))});
    EXPECT_EQ(Form->StatusBar1->currentMessage(), "Cannot read picture missing.png");
}

TEST_F(Desktop, CopyTakesThePageShownAsText) {
    Open(WritePicture("ramp.png", Gradient(30, 12)));
    Form->PageControl2->setCurrentWidget(Form->TabSheetImage);
    // On the Image page, Copy takes the art lines joined with newlines.
    Form->MCopy->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), Form->ArtLines.join('\n'));
    Form->PageControl2->setCurrentWidget(Form->TabSheetText);
    // On the Text page, Copy takes the text box's plain text, which is not empty here.
    Form->MCopy->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), Form->RichEditText->toPlainText());
    EXPECT_FALSE(QGuiApplication::clipboard()->text().isEmpty());
}

// Copy on the Image page puts the coloured cells beside the text, with each
// cell's background where the style has one.
TEST_F(Desktop, ImageCopyPutsColouredHtmlBesideTheText) {
    Open(WritePicture("ramp.png", Gradient(60, 30)));
    Form->PageControl2->setCurrentWidget(Form->TabSheetImage);
    // setCurrentIndex does not emit activated, which only user choices emit. The signal is
    // therefore sent by hand so the form applies the style.
    Form->ComboBoxStyle->setCurrentIndex(2);
    emit Form->ComboBoxStyle->activated(2);
    Form->MCopy->trigger();
    // The clipboard holds both a plain text and an HTML form of the same art.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->text(), Form->ArtLines.join('\n'));
    ASSERT_TRUE(data->hasHtml());
    const QString html = data->html();
    // The last column of the top row.
    const int last = Form->Art.Width - 1;
    // The colours of the first and last cells of the top row must both appear as a color attribute
    // in QColor::name form (#rrggbb), compared without regard to case.
    for (const QColor colour : {Form->Art.Fg.pixelColor(0, 0), Form->Art.Fg.pixelColor(last, 0)})
        EXPECT_TRUE(html.contains("color=" + colour.name(), Qt::CaseInsensitive))
            << colour.name().toStdString();
    // The background of the last cell appears as a CSS background-color value.
    EXPECT_TRUE(html.contains("background-color:" + Form->Art.Bg.pixelColor(last, 0).name(),
                              Qt::CaseInsensitive));
}

// The result view zooms with Ctrl+plus, Ctrl+minus, Ctrl+wheel and Ctrl+0 and
// fits the whole picture with Ctrl+9. The cells are drawn at the zoomed size,
// never scaled: the view holds no colour but the cells' own and the
// background.
TEST_F(Desktop, TheResultViewZoomsAndFitsWithCrispCells) {
    Open(WritePicture("ramp.png", Gradient(200, 120)));
    Form->ComboBoxStyle->setCurrentIndex(2);
    emit Form->ComboBoxStyle->activated(2);
    // The scroll view that holds ImageASCII and reports the zoom.
    ArtScrollView* view = Form->ScrollBoxASCII;
    // The keys go to a focused widget of the active window, so the form's shortcuts see them.
    QApplication::setActiveWindow(Form.get());
    Form->TrackBarSize->setFocus();
    const auto key = [&](Qt::Key k) {
        QTest::keyClick(Form->TrackBarSize, k, Qt::ControlModifier);
    };
    // Sends a Ctrl+wheel event straight to the image widget at a point near its corner. A delta of
    // 120 is one notch, and its sign gives the direction.
    const auto wheel = [&](int delta) {
        const QPointF at(5, 5);
        QWheelEvent event(at, Form->ImageASCII->mapToGlobal(at), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(Form->ImageASCII, &event);
    };
    // Counts the pixels of the drawn bitmap whose colour is neither the background nor the
    // foreground or background of any cell. A smoothed scaling would blend neighbouring cells and
    // produce such pixels.
    const auto strayColours = [&] {
        QSet<QRgb> cells{Form->BackColor.rgb()};
        for (int y = 0; y < Form->Art.Height; ++y)
            for (int x = 0; x < Form->Art.Width; ++x)
                cells << Form->Art.Fg.pixel(x, y) << Form->Art.Bg.pixel(x, y);
        // Converted to RGB32, so pixel() gives opaque values that compare with QColor::rgb and the
        // cell colours.
        const QImage bitmap = Form->ImageASCII->Bitmap().convertToFormat(QImage::Format_RGB32);
        int stray = 0;
        QSet<QRgb> shown;
        for (int y = 0; y < bitmap.height(); ++y)
            for (int x = 0; x < bitmap.width(); ++x) {
                stray += !cells.contains(bitmap.pixel(x, y));
                shown << bitmap.pixel(x, y);
            }
        // Requiring more than 20 colours keeps a blank view from passing with no stray pixels.
        EXPECT_GT(shown.size(), 20); // the picture, not an empty view
        return stray;
    };
    // Ctrl+0 sets the zoom to 1 whatever it was before. The content size there is the base of the
    // ratios below.
    key(Qt::Key_0);
    ASSERT_DOUBLE_EQ(view->Zoom(), 1.0);
    const QSize actual = view->ContentSize();
    // Each step, with the zoom expected after it. Traced with a factor of 1.25: 1.0 × 1.25 = 1.25,
    // × 1.25 = 1.5625; a wheel back divides to 1.25; Ctrl+minus gives 1.0, then 0.8; a wheel
    // forward brings it back to 1.0.
    const struct {
        std::function<void()> Step;
        double Zoom;
    } steps[] = {
        {[&] { key(Qt::Key_Plus); }, 1.25}, {[&] { key(Qt::Key_Plus); }, 1.5625},
        {[&] { wheel(-120); }, 1.25},       {[&] { key(Qt::Key_Minus); }, 1.0},
        {[&] { key(Qt::Key_Minus); }, 0.8}, {[&] { wheel(120); }, 1.0},
    };
    for (const auto& s : steps) {
        s.Step();
        SCOPED_TRACE(s.Zoom);
        EXPECT_NEAR(view->Zoom(), s.Zoom, 1e-9);
        // The content width follows the zoom within 0.15 of the ratio. The zoom itself is compared
        // closely just above.
        EXPECT_NEAR(double(view->ContentSize().width()) / actual.width(), s.Zoom, 0.15);
        EXPECT_EQ(strayColours(), 0);
    }
    // Ctrl+9 fits the picture: no bars, and the content inside the view in both directions.
    key(Qt::Key_9);
    EXPECT_TRUE(view->Fitting());
    EXPECT_FALSE(view->HorizontalBar->isVisible());
    EXPECT_FALSE(view->VerticalBar->isVisible());
    EXPECT_LE(view->ContentSize().width(), view->width());
    EXPECT_LE(view->ContentSize().height(), view->height());
    EXPECT_EQ(strayColours(), 0);
}

TEST_F(Desktop, OneCharacterBoxesTakeATypedCharacterWhenFull) {
    Form->PageControl2->setCurrentWidget(Form->TabSheetText);
    QApplication::setActiveWindow(Form.get());
    // Each row gives the box, a text set by code, the key typed at the end of that text and the
    // text that must be left.
    const struct {
        QLineEdit* Box;
        QString Held;
        const char* Typed;
        QString Expected;
    } cases[] = {
        {Form->EditCharBG, QStringLiteral(" "), "x", QStringLiteral("x")}, // the first run's blank
        {Form->EditChar, QStringLiteral("@"), "#", QStringLiteral("#")},
        {Form->EditChar, QStringLiteral("ab"), "c", QStringLiteral("c")}, // a stored longer text
        {Form->EditChar, QString(), "k", QStringLiteral("k")},
    };
    // The rows run in order on shared boxes. The last EditChar row leaves "k" and the EditCharBG
    // row leaves "x", which the checks after the loop read.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Box->objectName().toStdString() + " " + c.Typed);
        c.Box->setText(c.Held);
        // Code may put any text in, even two characters; only typing is limited.
        EXPECT_EQ(c.Box->text(), c.Held); // set by code, kept whole
        c.Box->setFocus();
        // The cursor goes to the end without selecting, so a typed key would normally be appended.
        // Instead the box ends with that key alone.
        c.Box->end(false);
        QTest::keyClicks(c.Box, QString::fromLatin1(c.Typed));
        EXPECT_EQ(c.Box->text(), c.Expected);
    }
    // The form's fields follow the boxes.
    EXPECT_EQ(Form->TextChar, QStringLiteral("k"));
    EXPECT_EQ(Form->TextCharBG, QStringLiteral("x"));
    // A pasted text leaves its first character.
    QGuiApplication::clipboard()->setText(QStringLiteral("%&*"));
    Form->EditChar->setFocus();
    Form->EditChar->end(false);
    // A paste of three characters is cut down to its first character.
    Form->EditChar->paste();
    EXPECT_EQ(Form->EditChar->text(), QStringLiteral("%"));
    EXPECT_EQ(Form->TextChar, QStringLiteral("%"));
}

TEST_F(Desktop, TheOpenDialogOffersWhatTheReadersRead) {
    const QStringList filters = Form->OpenImageEnDialog1->nameFilters();
    // At least All Pictures, All Files and one entry for a format.
    ASSERT_GE(filters.size(), 3);
    EXPECT_TRUE(filters[0].startsWith("All Pictures ("));
    EXPECT_TRUE(filters[1].startsWith("All Files ("));
    const QString all = filters[0];
    // Every format the Qt image readers list must be in All Pictures as a case-free pattern. For
    // example, "png" is looked for as "*.[pP][nN][gG]", and characters that are not letters stay
    // as they are.
    for (const QByteArray& format : QImageReader::supportedImageFormats()) {
        QString pattern;
        for (const QChar ch : QString::fromLatin1(format))
            pattern += ch.isLetter() ? QStringLiteral("[%1%2]").arg(ch.toLower()).arg(ch.toUpper())
                                     : QString(ch);
        EXPECT_TRUE(all.contains("*." + pattern)) << format.constData();
    }
    // Formats that no reader here reads must not be offered.
    for (const char* unread : {"pcx", "dcx", "jp2", "j2k", "crw", "avi", "mpg", "wmv"})
        EXPECT_FALSE(all.contains(QLatin1String(unread), Qt::CaseInsensitive)) << unread;
    // Every character is below 0x80, so the filters hold only ASCII text in this language.
    for (const QString& filter : filters)
        for (const QChar ch : filter)
            ASSERT_LT(ch.unicode(), 0x80) << filter.toStdString(); // no entry of another language
    // Several extensions of one format share one entry, in sorted order.
    EXPECT_TRUE(filters.join(' ').contains("JPEG (*.jfif *.jpe *.jpeg *.jpg)"));
    EXPECT_TRUE(filters.join(' ').contains("TIFF (*.tif *.tiff)"));
    // and the HEIF pictures the program decodes itself.
    EXPECT_TRUE(filters.join(' ').contains("AVIF (*.avif)"));
    EXPECT_TRUE(filters.join(' ').contains("HEIF (*.heic *.heif)"));

    // The dialog shows pictures whose extension has any case.
    for (const char* name : {"a.JPG", "b.Jpeg", "c.png", "d.txt"})
        WritePicture(QLatin1String(name), Gradient(8, 8), "png");
    // Four files, all written as PNG whatever their names; only the .txt file must be hidden by
    // All Pictures.
    QStringList listed;
    // The handler looks into the dialog's own list view, found by its object name, collects the
    // names it shows, and then rejects the dialog.
    Dialogs->Then([&](QDialog& dialog) {
        auto& files = dynamic_cast<QFileDialog&>(dialog);
        files.setDirectory(Folder.path());
        files.selectNameFilter(filters[0]);
        auto* list = files.findChild<QAbstractItemView*>(QStringLiteral("listView"));
        // The folder is read on a thread of the model: wait for its five entries.
        for (int wait = 0; wait < 1000 && list->model()->rowCount(list->rootIndex()) < 5; ++wait)
            QTest::qWait(10);
        // The names in model order; they are sorted below, so that order is not compared.
        for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row)
            listed.append(list->model()->index(row, 0, list->rootIndex()).data().toString());
        return int(QDialog::Rejected);
    });
    Form->ButtonOpenImage->click();
    listed.sort();
    // The three pictures, whatever the case of their extensions, and the two folders the test
    // folder holds; d.txt is filtered out.
    EXPECT_EQ(listed, QStringList({"a.JPG", "b.Jpeg", "c.png", "images", "saves"}));
}

TEST_F(Desktop, ThePanelScrollsWhereThePageIsTooLowAndTheArtBarRunsLeftToRight) {
    // At this height the options panel does not fit, so its scroll area must show a vertical bar.
    Form->resize(883, 420);
    QApplication::processEvents();
    QScrollArea* panel = Form->ScrollBoxOptions;
    // The size box starts below the bottom of the viewport, which proves the page is too low for
    // it.
    ASSERT_LT(panel->viewport()->height(),
              Form->EditImageSize->mapTo(Form->PanelOptions, QPoint(0, 0)).y());
    EXPECT_TRUE(panel->verticalScrollBar()->isVisible());
    // The panel keeps its width of 233 with the bar shown.
    EXPECT_EQ(Form->PanelOptions->width(), 233); // the bar takes no room from the panel
    // Scrolling the box into view must place its whole rectangle inside the viewport.
    panel->ensureWidgetVisible(Form->EditImageSize);
    const QRect shown(Form->EditImageSize->mapTo(panel->viewport(), QPoint(0, 0)),
                      Form->EditImageSize->size());
    EXPECT_TRUE(panel->viewport()->rect().contains(shown));

    // Tall enough for the whole panel: no bar, and the scroll area itself is 233 wide.
    Form->resize(883, 672);
    QApplication::processEvents();
    EXPECT_FALSE(panel->verticalScrollBar()->isVisible());
    EXPECT_EQ(panel->width(), 233);

    // Right to left, the art's bar still has its handle at the left at 0.
    Form->setLayoutDirection(Qt::RightToLeft);
    // Under a right-to-left layout, the art view's horizontal bar stays left to right, while the
    // vertical bar follows the window.
    EXPECT_FALSE(Form->ScrollBoxASCII->HorizontalBar->isRightToLeft());
    EXPECT_TRUE(Form->ScrollBoxASCII->VerticalBar->isRightToLeft());
}

TEST_F(Desktop, AWallpaperNoDesktopTakesIsReportedWithItsPlace) {
    // The program finder is replaced with one that finds no program at all; it is reset at the
    // end.
    tg::SetProgramFinder([](const QString&) { return false; });
    // The two variables are saved so they can be put back afterwards.
    const QByteArray current = qgetenv("XDG_CURRENT_DESKTOP"), session = qgetenv("DESKTOP_SESSION");
    // A desktop name that the code does not know.
    qputenv("XDG_CURRENT_DESKTOP", "LXQt-unknown-wm");
    qunsetenv("DESKTOP_SESSION");
    Open(WritePicture("ramp.png", Gradient(30, 20)));
    Form->MWallpaper->trigger();
    // The file goes where WritablePlace puts it under BaseFolder, and the message names that
    // file's absolute path.
    const QString path = tg::WritablePlace(Form->BaseFolder, QStringLiteral("wallpaper.bmp"));
    EXPECT_TRUE(QFileInfo(path).isFile());
    EXPECT_EQ(Form->StatusBar1->currentMessage(),
              "The wallpaper was saved as " + QFileInfo(path).absoluteFilePath() +
                  " but this desktop could not be asked to show it");
    // The environment and the program finder are put back for the tests that follow.
    qputenv("XDG_CURRENT_DESKTOP", current);
    if (!session.isEmpty())
        qputenv("DESKTOP_SESSION", session);
    tg::SetProgramFinder({});
}

// Tests that start the window with Launch and read or prepare the file at SettingsPath.
class DesktopShell : public ShellTest {};

TEST_F(DesktopShell, TheWindowComesBackAsItWasLeft) {
    SkipFirstRun();
    auto form = Launch();
    QApplication::processEvents();
    // A place and size set by code, with the Editor page current, are what closing must store.
    form->setGeometry(60, 70, 700, 500);
    form->PageControl2->setCurrentWidget(form->TabSheetEditor);
    QApplication::processEvents();
    // The geometry the window actually took is kept for the comparison after the restart.
    const QRect left = form->geometry();
    form->close();
    const IniFile ini(SettingsPath());
    // The Editor page is stored as page 3.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Window"), QStringLiteral("Width"), 0), 700);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Window"), QStringLiteral("Page"), 0), 3);
    // The nine options keep their own section.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Options"), QStringLiteral("canvasWidth"), 0), 100);
    form.reset();

    // A second launch reads the same file and must restore the geometry and the page, not
    // maximised.
    form = Launch();
    QApplication::processEvents();
    EXPECT_EQ(form->geometry(), left);
    EXPECT_EQ(form->PageControl2->currentWidget(), form->TabSheetEditor);
    EXPECT_FALSE(form->isMaximized());
    // This time the window is closed while maximised.
    form->showMaximized();
    QApplication::processEvents();
    form->close();
    form.reset();

    // Maximised, and a place on no screen: centred, still maximised.
    IniFile stored(SettingsPath());
    // The stored left edge is moved far off every screen. The window must still open maximised,
    // and its remembered normal rectangle keeps the size that was left earlier.
    stored.WriteInteger(QStringLiteral("Window"), QStringLiteral("Left"), -30000);
    // UpdateFile writes the changed value to disk before the next Launch reads it.
    stored.UpdateFile();
    form = Launch();
    QApplication::processEvents();
    EXPECT_TRUE(form->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(form->WindowRect.size(), left.size());
}

TEST_F(DesktopShell, StartedInArabicTheOptionsStayOnThePanel) {
    // Only the Arabic language file is copied in, and the settings ask for it at start.
    CopyLanguages({QStringLiteral("Arabic")});
    WriteBytes(SettingsPath(), "[Options]\r\nfirstStart=0\r\nLanguage=Arabic\r\n");
    auto form = Launch();
    QApplication::processEvents();
    // Right-to-left text must not make the panel wider than 233.
    EXPECT_EQ(form->PanelOptions->width(), 233);
    // Each of the three widgets must lie wholly inside the panel's rectangle.
    const QRect panel = form->PanelOptions->rect();
    for (QWidget* widget :
         {static_cast<QWidget*>(form->ButtonOpenImage), static_cast<QWidget*>(form->ButtonSave),
          static_cast<QWidget*>(form->GroupBoxOptions)})
        EXPECT_TRUE(panel.contains(widget->geometry())) << widget->objectName().toStdString();
    // Open comes first in the reading direction: at the right.
    EXPECT_GT(form->ButtonOpenImage->x(), form->ButtonSave->x());
}

TEST_F(DesktopShell, EveryButtonOfTheOptionsShowsItsWholeTextInEveryLanguage) {
    SkipFirstRun();
    CopyLanguages({QStringLiteral("English"), QStringLiteral("Russian"), QStringLiteral("Arabic"),
                   QStringLiteral("French"), QStringLiteral("SimplifiedChinese")});
    auto form = Launch();
    form->PageControl1->setCurrentWidget(form->TabSheetRotation);
    // English comes last, which leaves the window in English.
    for (QAction* item : {form->MLangRussian, form->MLangArabic, form->MLangFrench,
                          form->MLangSimplifiedChinese, form->MLangEnglish}) {
        // A language's menu item changes the texts. processEvents lets the layouts adjust the
        // widths before they are measured.
        item->trigger();
        QApplication::processEvents();
        SCOPED_TRACE(form->LanguageName.toStdString());
        // Each button's text width plus 8 pixels must fit within its width, in every language.
        for (QPushButton* button : {form->ButtonFlipH, form->ButtonFlipV, form->ButtonRotate90,
                                    form->Button180, form->ButtonRotate270, form->ButtonRotateFree,
                                    form->ButtonOpenImage, form->ButtonSave}) {
            // The text and the frame's margins on both sides.
            EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()) + 8, button->width())
                << button->text().toStdString();
        }
    }
}

TEST_F(DesktopShell, TextCharFromTheSettingsIsKeptWhole) {
    // A TextChar of two characters stored in the settings.
    WriteBytes(SettingsPath(), "[Options]\r\nfirstStart=0\r\nTextChar=ab\r\n");
    auto form = Launch();
    EXPECT_EQ(form->EditChar->text(), QStringLiteral("ab"));
    EXPECT_EQ(form->TextChar, QStringLiteral("ab"));
    // The Text page's output uses the whole stored text, followed by a blank.
    EXPECT_TRUE(form->RichEditText->toPlainText().contains(QStringLiteral("ab ")));
    form->close();
    // Closing writes the value back unchanged.
    EXPECT_EQ(IniFile(SettingsPath())
                  .ReadString(QStringLiteral("Options"), QStringLiteral("TextChar"), {}),
              QStringLiteral("ab"));
}

TEST_F(DesktopShell, TheFontDialogAndTheFiltersSpeakTheLanguage) {
    SkipFirstRun();
    CopyLanguages({QStringLiteral("English"), QStringLiteral("Russian"), QStringLiteral("French")});
    auto form = Launch();
    // Collects the font dialog's title and the texts of its labels, buttons and group boxes. The
    // expected translations are then looked for among them in any order.
    const auto texts = [&form] {
        QStringList shown{form->FontDialog1->windowTitle()};
        for (QWidget* widget : form->FontDialog1->findChildren<QWidget*>())
            if (auto* label = qobject_cast<QLabel*>(widget))
                shown.append(label->text());
            else if (auto* box = qobject_cast<QAbstractButton*>(widget))
                shown.append(box->text());
            else if (auto* group = qobject_cast<QGroupBox*>(widget))
                shown.append(group->title());
        return shown;
    };
    // Each row gives a language's menu item, texts the font dialog must show (with their mnemonic
    // marks) and the start of the first filter of the open dialog.
    const struct {
        QAction* Item;
        QStringList Expected;
        const char* AllPictures;
    } cases[] = {
        {form->MLangRussian,
         {"Шрифт", "&Шрифт", "&Начертание", "&Размер", "Эффекты", "&Зачёркнутый", "&Подчёркнутый",
          "Образец", "&Система письма", "Цвет:", "ОК", "Отмена"},
         "Все изображения"},
        {form->MLangFrench,
         {"Police", "&Police", "St&yle", "&Taille", "Effets", "&Barré", "&Souligné", "Aperçu",
          "Système d'é&criture", "Couleur :", "OK", "Annuler"},
         "Toutes les images"},
        {form->MLangEnglish,
         {"Font", "&Font", "Font st&yle", "&Size", "Effects", "Stri&keout", "&Underline", "Sample",
          "Wr&iting System", "Color:", "OK", "Cancel"},
         "All Pictures"},
    };
    // Each language in turn, with English last.
    for (const auto& c : cases) {
        c.Item->trigger();
        SCOPED_TRACE(form->LanguageName.toStdString());
        const QStringList shown = texts();
        for (const QString& expected : c.Expected)
            EXPECT_TRUE(shown.contains(expected)) << expected.toStdString();
        // value(0) gives an empty string when there is no filter, so the check fails instead of
        // indexing past the list.
        EXPECT_TRUE(form->OpenImageEnDialog1->nameFilters().value(0).startsWith(
            QString::fromUtf8(c.AllPictures)));
    }
}

TEST_F(DesktopShell, AnInstalledProgramSavesIntoItsSavesFolderMadeOnFirstUse) {
    // Installed: bin/ beside share/tessaglyph/language.
    QDir root(Folder.path());
    // The layout of an installed program: a bin folder, with a share/tessaglyph/language folder
    // beside it.
    ASSERT_TRUE(root.mkpath(QStringLiteral("bin")));
    ASSERT_TRUE(root.mkpath(QStringLiteral("share/tessaglyph/language")));
    ASSERT_TRUE(root.mkpath(QStringLiteral("home/data")));
    // XDG_DATA_HOME points into the test folder, so the saves folder is made there. Its old value
    // is put back at the end.
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", Folder.filePath(QStringLiteral("home/data")).toLocal8Bit());
    const QString saves = Folder.filePath(QStringLiteral("home/data/tessaglyph/saves"));
    {
        // The form is built on the bin folder, as if it had been started from there.
        TForm1 form(Folder.filePath(QStringLiteral("bin")));
        form.FirstStart = false;
        // Building the window alone makes no folder.
        EXPECT_FALSE(QFileInfo::exists(saves)); // not before it is used
        QString folder;
        Dialogs->Then([&folder](QDialog& dialog) {
            // The save dialog's folder is recorded and the dialog is rejected, so nothing is
            // saved.
            folder = dynamic_cast<QFileDialog&>(dialog).directory().absolutePath();
            return int(QDialog::Rejected);
        });
        form.ButtonSave->click();
        // The first Save made the saves folder under the data home and opened the dialog there.
        EXPECT_TRUE(QFileInfo(saves).isDir());
        EXPECT_EQ(folder, saves);
        form.close();
    }
    // Run from its build folder, "saves" beside the program is not made.
    {
        // A program folder with its language folder inside it.
        ASSERT_TRUE(root.mkpath(QStringLiteral("build/language")));
        TForm1 form(Folder.filePath(QStringLiteral("build")));
        form.FirstStart = false;
        Dialogs->Cancel();
        form.ButtonSave->click();
        // In this case no saves folder is made beside the program.
        EXPECT_FALSE(QFileInfo::exists(Folder.filePath(QStringLiteral("build/saves"))));
        form.close();
    }
    // Puts XDG_DATA_HOME back as it was, unset if it had no value.
    if (dataHome.isEmpty())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", dataHome);
}
