// The main window: its layout, its pages and the picture intake.
#include "app/ArtScrollView.h"
#include "app/DialogSeam.h"
#include "app/FileDropTarget.h"
#include "app/FormLanguage.h"
#include "app/PicturePreview.h"
#include "common/AppError.h"
#include "convert/Symbols.h"
#include "tests/TestSupport.h"

#include "app/CharGrid.h"
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QThread>
#include <QTreeView>
#include <QUrl>
#include <QWheelEvent>

namespace {

// It reads the hidden rich edit's plain text and splits it on newlines. An empty edit gives an
// empty list instead of QString::split's single empty string, so it compares equal to an empty
// ArtLines.
QStringList RichLines(const TForm1& form) {
    const QString text = form.RichEdit1->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

// Plays a whole drag of local files onto the target: a drag-enter, then a drop built on the same
// mime data. Each event must come back accepted. A failing ASSERT here ends only this helper, but
// the calling test is still marked failed.
void Drop(QWidget* target, const QStringList& paths) {
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls.append(QUrl::fromLocalFile(path));
    // Both events point at this stack object, and sendEvent delivers them synchronously, so it
    // lives as long as they need it.
    QMimeData mime;
    mime.setUrls(urls);
    // A point near the top left corner, inside every target widget these tests use.
    const QPointF at(5, 5);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // In a real drag, a widget that refuses the enter never gets the drop, so the enter is checked
    // before the drop is sent.
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    ASSERT_TRUE(drop.isAccepted());
}

} // namespace

using MainWindow = WindowTest;

// Checks the window and application captions and the page captions. Then it checks every listed
// menu action by object name, with its text and shortcut, and last the order of the top-level
// menus.
TEST_F(MainWindow, CaptionPagesAndMenus) {
    EXPECT_EQ(Form->windowTitle(), "Tessaglyph 1.72");
    EXPECT_EQ(QApplication::applicationName(), "Tessaglyph 1.72");
    QTabWidget* pages = Form->PageControl2;
    // Asserted so the caption loop below cannot index past the last page.
    ASSERT_EQ(pages->count(), 4);
    const QStringList captions = {"Image", "RTF", "Text", "Editor"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(pages->tabText(i), captions[i]);
    // The RTF page stays in the tab widget at index 1 but is hidden. Its rich edit lives on it,
    // and RichLines reads that edit.
    EXPECT_FALSE(pages->isTabVisible(1));
    EXPECT_EQ(pages->widget(1), Form->TabSheetRTF);
    EXPECT_EQ(Form->RichEdit1->parentWidget(), Form->TabSheetRTF);

    const struct {
        const char* Name;
        const char* Caption;
        const char* Shortcut;
    } items[] = {{"MOpen", "Open...", "Ctrl+O"},
                 {"MSave", "Save...", "Ctrl+S"},
                 {"MUndo", "Undo", "Ctrl+Z"},
                 {"MRedo", "Redo", "Ctrl+Shift+Z"},
                 {"MCopy", "Copy", "Ctrl+C"},
                 {"MPrint", "Print", "Ctrl+P"},
                 {"MExit", "Exit", "Ctrl+Q"},
                 {"MSetFont", "Set Font", "Ctrl+F"},
                 {"MWallpaper", "Set On Desktop", "Ctrl+D"},
                 {"MLangEnglish", "English", ""},
                 {"MLangSimplifiedChinese", "Simplified Chinese", ""},
                 {"MAbout", "About", ""},
                 {"MContents", "Contents", "F1"}};
    // ASSERT_NE stops the loop before a missing action is dereferenced. An empty expected shortcut
    // means the action has none, since an empty key sequence prints as an empty string.
    for (const auto& item : items) {
        auto* action = Form->findChild<QAction*>(item.Name);
        ASSERT_NE(action, nullptr) << item.Name;
        EXPECT_EQ(action->text(), item.Caption);
        EXPECT_EQ(action->shortcut().toString(), item.Shortcut) << item.Name;
    }
    // Help, Contents opens the README where there is no help file.
    EXPECT_TRUE(Form->MContents->isVisible());
    // English is the checked language entry at start-up.
    EXPECT_TRUE(Form->MLangEnglish->isChecked());
    // The top-level menus are the menu bar's actions, collected in display order.
    QStringList menus;
    for (QAction* menu : Form->MainMenu1->actions())
        menus.append(menu->text());
    EXPECT_EQ(menus, QStringList({"File", "Edit", "Settings", "Help"}));
}

// findChild searches all descendants, so dialogs, the drop target and the language form count as
// long as the form parents them. After the names, the test checks the starting sizes, symbols,
// colours, font and folders.
TEST_F(MainWindow, EveryComponentIsNamedAndInItsDesignedState) {
    for (const char* name : {"StatusBar1",
                             "PageControl2",
                             "ImageASCII",
                             "PanelSymbols",
                             "CheckBoxCustom",
                             "RadioGroupCustom",
                             "EditSymbols",
                             "PanelOptions",
                             "PanelPreview",
                             "ImageOrg",
                             "PanelSize",
                             "ButtonOpenImage",
                             "ButtonSave",
                             "PageControl1",
                             "TabSheetColor",
                             "TabSheetRotation",
                             "TrackBarBrightness",
                             "TrackBarContrast",
                             "TrackBarSaturation",
                             "ButtonFlipH",
                             "ButtonFlipV",
                             "ButtonRotate90",
                             "Button180",
                             "ButtonRotate270",
                             "ButtonRotateFree",
                             "LabelSet",
                             "ComboBoxSet",
                             "GroupBoxOptions",
                             "LabelSymbol",
                             "EditSymbol",
                             "CheckBoxRandom",
                             "LabelBG",
                             "ImageColorBG",
                             "LabelFontSize",
                             "TrackBarSize",
                             "EditImageSize",
                             "PanelTextTop",
                             "EditText",
                             "EditChar",
                             "EditCharBG",
                             "cmbTextType",
                             "ButtonSaveText",
                             "RichEditText",
                             "PanelEditorLeft",
                             "SpeedButtonDraw",
                             "SpeedButtonErase",
                             "ButtonEditorClear",
                             "ButtonEditorLoad",
                             "ButtonEditorSave",
                             "CSpinEditCanvasWidth",
                             "CSpinEditCanvasHeight",
                             "CSpinEditCellWidth",
                             "CSpinEditCellHeight",
                             "LabelPosCol",
                             "LabelPosRow",
                             "StringGrid1",
                             "PanelKeyboard",
                             "OpenImageEnDialog1",
                             "SaveDialog1",
                             "SaveDialog2",
                             "OpenDialog1",
                             "SaveDialog3",
                             "ColorDialog1",
                             "FontDialog1",
                             "StDropFiles1",
                             "FormAbout",
                             "FormLanguage"})
        EXPECT_NE(Form->findChild<QObject*>(name), nullptr) << name;

    // The size slider runs from 10 to 300 and starts at 60; ArtWidth and the size edit hold the
    // same 60.
    EXPECT_EQ(Form->TrackBarSize->minimum(), 10);
    EXPECT_EQ(Form->TrackBarSize->maximum(), 300);
    EXPECT_EQ(Form->TrackBarSize->value(), 60);
    EXPECT_EQ(Form->ArtWidth, 60);
    EXPECT_EQ(Form->EditImageSize->text(), "60");
    EXPECT_TRUE(Form->EditImageSize->isEnabled()); // it takes a typed size
    EXPECT_EQ(Form->TrackBarBrightness->minimum(), -100);
    EXPECT_EQ(Form->TrackBarBrightness->maximum(), 512);
    // The custom symbols edit holds the default set and is disabled while CheckBoxCustom starts
    // unchecked.
    EXPECT_EQ(Form->EditSymbols->text(), tg::DefaultCustomSymbols());
    EXPECT_FALSE(Form->EditSymbols->isEnabled());
    // There are five symbol sets. The selected one runs from '#' down to a space, and an all-black
    // picture renders as '#' in the later tests.
    EXPECT_EQ(Form->ComboBoxSet->count(), 5);
    EXPECT_EQ(Form->ComboBoxSet->currentText(), "#MHOKLwaso*,. ");
    EXPECT_EQ(Form->EditSymbol->text(), "@");
    EXPECT_TRUE(Form->CheckBoxRandom->isChecked());
    EXPECT_FALSE(Form->CheckBoxCustom->isChecked());
    // The drawing symbol starts equal to EditSymbol's text.
    EXPECT_EQ(Form->CurrentSymbol, "@");
    EXPECT_EQ(Form->BackColor, QColor(255, 255, 255));
    EXPECT_EQ(Form->FontSize, 8);
    EXPECT_EQ(Form->RenderingFont().family(), "Courier New");
    // The editor grid has 100 columns and 100 rows.
    EXPECT_EQ(Form->StringGrid1->columnCount(), 100);
    EXPECT_EQ(Form->StringGrid1->rowCount(), 100);
    // Fixed pixel sizes of the options, symbols and keyboard panels.
    EXPECT_EQ(Form->PanelOptions->width(), 233);
    EXPECT_EQ(Form->PanelSymbols->height(), 40);
    EXPECT_EQ(Form->PanelKeyboard->height(), 169);
    // BaseFolder is the fixture's temporary folder, made absolute with a trailing slash, so file
    // names such as the help file's append to it directly.
    EXPECT_TRUE(Form->BaseFolder.endsWith('/'));
    EXPECT_EQ(Form->BaseFolder, QDir(Folder.path()).absolutePath() + '/');
    EXPECT_EQ(Form->HelpFileEn, Form->BaseFolder + "Help - EN.chm");
    // No render at start-up: nothing is drawn and there are no lines.
    EXPECT_TRUE(Form->ArtLines.isEmpty());
    EXPECT_TRUE(Form->WorkView.isNull());
}

// Focus only goes to widgets of the active window, so the window is made active before the pages
// change.
TEST_F(MainWindow, PageChangesMoveTheFocus) {
    QApplication::setActiveWindow(Form.get());
    Form->PageControl2->setCurrentWidget(Form->TabSheetText);
    EXPECT_TRUE(Form->EditText->hasFocus());
    Form->PageControl2->setCurrentWidget(Form->TabSheetEditor);
    EXPECT_TRUE(Form->StringGrid1->hasFocus());
    Form->PageControl2->setCurrentWidget(Form->TabSheetImage);
    // Back on the Image page, the editor grid is hidden along with its page.
    EXPECT_FALSE(Form->StringGrid1->isVisible());
}

// Guard runs the callable and catches the AppError it throws. The dialog seam records the message
// and that an ErrorBox opened, instead of showing one.
TEST_F(MainWindow, AHandlerExceptionShowsTheErrorBoxAndTheWindowGoesOn) {
    Form->Guard(
        [] { throw tg::AppError(tg::FormatMessage("Cannot create file %s", "/nowhere/x.htm")); });
    // FormatMessage fills %s with the path, which gives the exact text the box receives.
    EXPECT_EQ(Dialogs->Errors, QStringList({"Cannot create file /nowhere/x.htm"}));
    EXPECT_EQ(Dialogs->Opened, QStringList({"ErrorBox"}));
    EXPECT_TRUE(Form->isVisible());
}

// A black 1200x900 picture is wider than the slider's maximum, so the width goes to 300 and the
// height scales to 900*300/1200 = 225. Each row has 2 characters per pixel, 600 in all.
TEST_F(MainWindow, OpenLoadsSizesAndRenders) {
    const QString path = WritePicture("images/photo.png", Solid(1200, 900, QColor(0, 0, 0)));
    QStringList directories;
    // Then queues a handler for the next dialog, and its return value is taken as that dialog's
    // result.
    Dialogs->Then([&](QDialog& dialog) {
        auto& files = dynamic_cast<QFileDialog&>(dialog);
        directories.append(files.directory().absolutePath());
        // Every picture the readers read first (see DesktopTest).
        EXPECT_EQ(SelectedFilterIndex(files), 0);
        EXPECT_EQ(files.selectedNameFilter(), "All Pictures");
        // currentChanged is emitted as the dialog would emit it when the cursor reaches the file.
        // The preview fills asynchronously, so WaitUntil polls for its pixmap.
        emit files.currentChanged(path); // the cursor on the file shows its preview
        auto* preview = files.findChild<QLabel*>("Preview");
        EXPECT_TRUE(preview != nullptr &&
                    WaitUntil([preview] { return !preview->pixmap().isNull(); }));
        files.selectFile(path);
        static_cast<QDialog&>(files).accept();
        return files.result();
    });
    Form->ButtonOpenImage->click();
    // Unexpected counts dialogs that opened with no handler queued.
    EXPECT_EQ(Dialogs->Unexpected, 0);
    EXPECT_EQ(directories, QStringList({Path("images")}));
    EXPECT_EQ(Form->ImageFileName, "photo.png");
    EXPECT_EQ(Form->TrackBarSize->value(), 300);
    EXPECT_EQ(Form->EditImageSize->text(), "300");
    EXPECT_EQ(Form->WorkView.size(), QSize(300, 225));
    EXPECT_EQ(Form->WorkView.format(), QImage::Format_RGB888);
    EXPECT_EQ(Form->PanelSize->text(), "1200x900");
    ASSERT_EQ(Form->ArtLines.size(), 225);
    // An all-black picture gives the set's densest symbol in every cell.
    EXPECT_EQ(Form->ArtLines[0], QString(600, '#'));
    EXPECT_EQ(RichLines(*Form), Form->ArtLines);
    EXPECT_EQ(Form->ImageASCII->Bitmap().size(), Form->ImageASCII->size());
    EXPECT_EQ(Form->CurrentSymbol, "#");

    // The dialog starts in "images" every time, wherever the last choice was.
    Dialogs->Then([&](QDialog& dialog) {
        auto& files = dynamic_cast<QFileDialog&>(dialog);
        directories.append(files.directory().absolutePath());
        files.setDirectory(Folder.path());
        return int(QDialog::Rejected);
    });
    // Only one handler is queued for these two calls. The first dialog records its folder, moves
    // to the root and cancels; the second runs unscripted and is counted once in Unexpected.
    Form->OpenImage();
    Form->OpenImage();
    // The first entry comes from the accepted open above, the second from the cancelled one.
    EXPECT_EQ(directories, QStringList({Path("images"), Path("images")}));
    EXPECT_EQ(Dialogs->Unexpected, 1);
}

// The width follows the picture, clamped to the slider's range: a 5x5 picture gives width 10 and
// is scaled up to 10x10.
TEST_F(MainWindow, SmallAndSameSizePicturesAreStillResampledFromThePreview) {
    Open(WritePicture("small.png", Ramp(5, 5)));
    EXPECT_EQ(Form->TrackBarSize->value(), 10);
    EXPECT_EQ(Form->WorkView.size(), QSize(10, 10));
    EXPECT_EQ(Form->ArtLines.size(), 10);

    Form->TrackBarSize->setValue(40);
    const QImage picture = Ramp(40, 30);
    // The 40x30 picture opens at width 40, so the working image equals the picture pixel for
    // pixel.
    Open(WritePicture("forty.png", picture));
    EXPECT_EQ(Form->WorkView, picture);
    EXPECT_EQ(Form->PanelSize->text(), "40x30");

    // 3*300/1000 is 0 in integer arithmetic, yet the working image keeps one row.
    Open(WritePicture("wide.png", Solid(1000, 3, Qt::gray)));
    EXPECT_EQ(Form->WorkView.size(), QSize(300, 1));
    EXPECT_EQ(Form->ArtLines.size(), 1);
}

// Before any picture is loaded, a slider change still updates the edit but renders nothing.
TEST_F(MainWindow, TheSizeSliderRendersAtEveryPosition) {
    Form->TrackBarSize->setValue(100); // before any picture: an empty result
    EXPECT_TRUE(Form->WorkView.isNull());
    EXPECT_TRUE(Form->ArtLines.isEmpty());
    EXPECT_EQ(Form->EditImageSize->text(), "100");

    Open(WritePicture("photo.png", Ramp(640, 480)));
    // Heights follow width*480/640 with integer division: 57 gives 42 rows and 11 gives 8. Each
    // row is 2*width characters.
    for (int width : {10, 11, 57, 299, 300}) {
        Form->TrackBarSize->setValue(width);
        EXPECT_EQ(Form->ArtWidth, width);
        EXPECT_EQ(Form->EditImageSize->text(), QString::number(width));
        EXPECT_EQ(Form->WorkView.size(), QSize(width, width * 480 / 640));
        EXPECT_EQ(Form->ArtLines.size(), width * 480 / 640);
        EXPECT_EQ(Form->ArtLines.front().size(), 2 * width);
        EXPECT_EQ(RichLines(*Form), Form->ArtLines);
    }
    // The slider clamps 5000 to its maximum, and ArtWidth follows the clamped value.
    Form->TrackBarSize->setValue(5000);
    EXPECT_EQ(Form->ArtWidth, 300);
}

// A cancelled dialog, an unreadable file opened, and the same file dropped must all leave the
// first picture, its working image and its lines in place.
TEST_F(MainWindow, CancelAndUnreadablePicturesKeepEverything) {
    Open(WritePicture("first.png", Solid(120, 90, Qt::black)));
    const QStringList lines = Form->ArtLines;
    const QImage work = Form->WorkView;

    // Cancel queues a handler that rejects the next dialog.
    Dialogs->Cancel();
    Form->ButtonOpenImage->click();
    const QString broken = Path("broken.png");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Plain text bytes under a .png name, so reading fails on the file's content.
    file.write("this is not a picture");
    file.close();
    Open(broken);
    Drop(Form->ImageASCII, {broken});

    EXPECT_EQ(Form->ImageFileName, "first.png");
    EXPECT_EQ(Form->PanelSize->text(), "120x90");
    EXPECT_EQ(Form->WorkView, work);
    EXPECT_EQ(Form->ArtLines, lines);
    EXPECT_EQ(Form->Picture.Width(), 120);
    // A failed read is reported in the status bar, not through the error box.
    EXPECT_EQ(Form->StatusBar1->currentMessage(), "Cannot read picture broken.png");
    EXPECT_TRUE(Dialogs->Errors.isEmpty());
}

TEST_F(MainWindow, ADropLoadsTheFirstFileFromAnyPage) {
    Open(WritePicture("opened.png", Solid(50, 50, Qt::white)));
    const QString first = WritePicture("first.png", Solid(200, 100, Qt::black));
    const QString second = WritePicture("second.png", Solid(30, 30, Qt::white));
    Form->PageControl2->setCurrentWidget(Form->TabSheetText);
    const QString before = Form->EditText->text();
    // Three paths are dropped on the text edit while the Text page is showing; the third file does
    // not exist.
    Drop(Form->EditText, {first, second, Path("third.png")});
    EXPECT_EQ(Form->EditText->text(), before); // the edit did not take the paths as text
    // The drop target keeps all three paths, even the missing one, while only the first is opened.
    EXPECT_EQ(Form->StDropFiles1->Files().size(), 3);
    EXPECT_EQ(Form->Picture.Width(), 200);
    // The 200-wide picture sets the slider to 200, which gives a 200x100 working image and 100
    // rows.
    EXPECT_EQ(Form->TrackBarSize->value(), 200);
    EXPECT_EQ(Form->WorkView.size(), QSize(200, 100));
    EXPECT_EQ(Form->ArtLines.size(), 100);
    // A drop opens the picture as Open does: its size shows and Save
    // proposes its name, never the one opened before.
    EXPECT_EQ(Form->ImageFileName, "first.png");
    EXPECT_EQ(Form->PanelSize->text(), "200x100");
    QString proposed;
    Dialogs->Then([&proposed](QDialog& dialog) {
        // The Save dialog's proposed name is read from its line edit named fileNameEdit, and then
        // the dialog is cancelled.
        proposed = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
        return int(QDialog::Rejected);
    });
    Form->ButtonSave->click();
    // Only the base name is checked; the suffix depends on the dialog's filter.
    EXPECT_TRUE(proposed.startsWith("first.")) << proposed.toStdString();
}

TEST_F(MainWindow, TheResultBitmapFollowsTheViewAndTheBackground) {
    // A 60x45 picture rendered at width 61 is scaled up. With the window at 1000x760, the view is
    // narrower than the art.
    Open(WritePicture("red.png", Solid(60, 45, QColor(200, 0, 0))));
    Form->resize(1000, 760);
    // Lets the resize reach the layouts before the slider renders.
    QApplication::processEvents();
    Form->TrackBarSize->setValue(61);
    EXPECT_EQ(Form->ImageASCII->Bitmap().size(), Form->ImageASCII->size());
    EXPECT_EQ(Form->ImageASCII->Background(), Form->BackColor);
    EXPECT_EQ(Form->ImageOrg->Background(), Form->BackColor);
    // The view holds fewer than 61 cells across; the text holds them all.
    EXPECT_LT(Form->ImageASCII->width(), tg::CellPosition(tg::CellPitch(8), 60));
    // 61 cells across at 2 characters each make 122.
    EXPECT_EQ(Form->ArtLines.front().size(), 122);
}

TEST_F(MainWindow, WindowAndLanguageDialogAreCentredAndTheWindowShrinksAtWill) {
    // Processes pending events so the shown window has its final frame geometry.
    QApplication::processEvents();
    const QRect area = Form->screen()->availableGeometry();
    // Each frame must lie inside the screen's available area, with its centre within one pixel of
    // the area's centre on both axes.
    const auto expectCentred = [&area](const QWidget& window) {
        const QRect frame = window.frameGeometry();
        EXPECT_TRUE(area.contains(frame)) << window.objectName().toStdString();
        EXPECT_LE(std::abs(frame.center().x() - area.center().x()), 1);
        EXPECT_LE(std::abs(frame.center().y() - area.center().y()), 1);
    };
    expectCentred(*Form);
    Form->FormLanguage->show();
    expectCentred(*Form->FormLanguage);
    Form->FormLanguage->hide();

    // No size limits from the layouts.
    Form->resize(200, 150);
    QApplication::processEvents();
    // The resize is honoured exactly and the minimum size stays zero.
    EXPECT_EQ(Form->size(), QSize(200, 150));
    EXPECT_EQ(Form->minimumSize(), QSize(0, 0));
}

// For the open and save dialogs, each of the first four columns of the first listed file must be
// at least as wide as its text. After that, the open dialog's preview is driven by typing names.
TEST_F(MainWindow, FileDialogsShowTheirColumnsInFullAndThePreviewFollowsTheName) {
    const QString first = WritePicture("images/first.png", Ramp(300, 200));
    WritePicture("images/second.png", Solid(40, 30, Qt::red));
    // PNG bytes written under an .htm name; the last argument names the format to write.
    WritePicture("images/saved.htm", Solid(4, 4, Qt::red), "PNG");
    Open(first);
    for (QFileDialog* dialog : {Form->OpenImageEnDialog1, Form->SaveDialog1}) {
        SCOPED_TRACE(dialog->objectName().toStdString());
        dialog->setDirectory(Path("images"));
        dialog->show();
        QApplication::processEvents();
        auto* list = dialog->findChild<QTreeView*>("treeView");
        ASSERT_NE(list, nullptr);
        // The folder is read in the background.
        QModelIndex name;
        // Up to 200 tries 10 ms apart, about two seconds, for the background folder read to list a
        // first row.
        for (int wait = 0; wait < 200 && !name.isValid(); ++wait) {
            QThread::msleep(10);
            QApplication::processEvents();
            name = list->model()->index(0, 0, list->rootIndex());
        }
        ASSERT_TRUE(name.isValid());
        // For columns 0 to 3 of the first row, each header section must be at least as wide as its
        // text's horizontal advance.
        for (int column = 0; column < 4; ++column) {
            const QString text = name.siblingAtColumn(column).data().toString();
            SCOPED_TRACE(text.toStdString());
            EXPECT_GE(list->header()->sectionSize(column),
                      list->fontMetrics().horizontalAdvance(text));
        }
        dialog->hide();
    }

    // Reopened, the dialog previews what is typed, or nothing. Pictures are
    // read in the background: the name typed last shows, and a picture
    // still being read when another name is typed never does.
    WritePicture("images/large.png", Solid(4000, 3000, Qt::blue));
    // The handler types names into the dialog, checks what the preview shows, and closes the
    // dialog itself.
    Dialogs->Then([](QDialog& dialog) {
        auto* nameBox = dialog.findChild<QLineEdit*>("fileNameEdit");
        auto* preview = dialog.findChild<PicturePreview*>("Preview");
        const auto shows = [preview] {
            const QImage image = preview->pixmap().toImage();
            // The colour of the centre pixel, or an invalid QColor while no pixmap is shown.
            return image.isNull() ? QColor() : image.pixelColor(image.rect().center());
        };
        nameBox->setText("second.png");
        EXPECT_TRUE(WaitUntil([preview] { return !preview->Reading(); }));
        EXPECT_EQ(shows(), QColor(Qt::red));
        nameBox->setText("nothing.png");
        // A name with no file behind it clears the preview at once.
        EXPECT_TRUE(preview->pixmap().isNull());
        nameBox->setText("large.png");
        // The 4000x3000 picture starts reading as soon as its name is typed, and nothing shows
        // until that reading ends.
        EXPECT_TRUE(preview->Reading());
        EXPECT_TRUE(preview->pixmap().isNull());
        nameBox->setText("second.png");
        EXPECT_TRUE(WaitUntil([preview] { return !preview->Reading(); }));
        QThread::msleep(300); // the large picture's reading ends unseen
        QApplication::processEvents();
        // Red after the wait means the large picture's late result was dropped, because another
        // name was typed before it ended.
        EXPECT_EQ(shows(), QColor(Qt::red));
        nameBox->setText("large.png");
        EXPECT_TRUE(WaitUntil([preview] { return !preview->Reading(); }));
        EXPECT_EQ(shows(), QColor(Qt::blue));
        // Closing the dialog stops a reading and shows nothing.
        nameBox->setText("second.png");
        // Reading starts within setText, so it is already under way when the dialog closes.
        EXPECT_TRUE(preview->Reading());
        dialog.done(QDialog::Rejected);
        EXPECT_FALSE(preview->Reading());
        QThread::msleep(300);
        QApplication::processEvents();
        EXPECT_TRUE(preview->pixmap().isNull());
        return int(QDialog::Rejected);
    });
    Form->OpenImage();
    EXPECT_EQ(Dialogs->Unexpected, 0);
}

// What the result view should show: the whole art drawn at position 0, cut
// at the view's scrolled position.
static QImage VisiblePart(TForm1& form) {
    // Builds the expected bitmap without using the view. The art text comes from WorkView and
    // SymbolString and is drawn whole from cell 0 with the form's font, pitch and background, then
    // cut at the scroll origin.
    tg::GlyphCache glyphs(form.RenderingFont());
    const tg::ArtText art = tg::RenderArtText(form.WorkView, form.SymbolString, false);
    const QRect visible(form.ScrollBoxASCII->Origin(), form.ImageASCII->size());
    // The whole image is the art's extent, grown to reach the visible rectangle so the copy never
    // leaves it. For example, origin x 1000 with a 700-wide view needs 1700 columns.
    QImage whole(tg::ArtExtent(art.Width, art.Height, tg::CellPitch(form.FontSize), glyphs)
                     .expandedTo(QSize(visible.right() + 1, visible.bottom() + 1)),
                 QImage::Format_RGB32);
    tg::DrawArt(whole, form.WorkView, art, glyphs, tg::CellPitch(form.FontSize), form.BackColor);
    return whole.copy(visible);
}

TEST_F(MainWindow, TheResultViewScrollsOverTheWholeArtAndShowsWhatItHolds) {
    // A 300x225 picture at font size 8 is wider and taller than the view. Both bars show, and each
    // bar's maximum is the content size less the view size.
    Open(WritePicture("photo.png", Ramp(300, 225)));
    QApplication::processEvents();
    QScrollBar* across = Form->ScrollBoxASCII->HorizontalBar;
    QScrollBar* down = Form->ScrollBoxASCII->VerticalBar;
    ASSERT_TRUE(across->isVisible());
    ASSERT_TRUE(down->isVisible());
    const QSize extent = Form->ScrollBoxASCII->ContentSize();
    EXPECT_GE(extent.width(), tg::CellPosition(tg::CellPitch(8), 300));
    EXPECT_EQ(across->maximum(), extent.width() - Form->ImageASCII->width());
    EXPECT_EQ(down->maximum(), extent.height() - Form->ImageASCII->height());

    // At position 0 the bitmap is the view-sized one from the first cell on.
    EXPECT_EQ(Form->ImageASCII->Bitmap().size(), Form->ImageASCII->size());
    // At origin 0, the bitmap equals the reference cut from the top left.
    EXPECT_EQ(Form->ImageASCII->Bitmap(), VisiblePart(*Form));

    // The scroll bars, the end of the art (cells cut at the left edge too).
    across->setValue(1000);
    down->setValue(down->maximum());
    EXPECT_EQ(Form->ScrollBoxASCII->Origin(), QPoint(1000, down->maximum()));
    EXPECT_EQ(Form->ImageASCII->Bitmap(), VisiblePart(*Form));
    across->setValue(across->maximum());
    EXPECT_EQ(Form->ImageASCII->Bitmap(), VisiblePart(*Form));

    // The wheel scrolls down; dragging pulls the art along with the mouse.
    down->setValue(0);
    across->setValue(0);
    // An angle delta of -120 is one wheel notch turned towards the user, which scrolls down.
    QWheelEvent wheel(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Form->ImageASCII, &wheel);
    EXPECT_GT(down->value(), 0);
    EXPECT_EQ(Form->ImageASCII->Bitmap(), VisiblePart(*Form));
    const QPoint before = Form->ScrollBoxASCII->Origin();
    // Sends mouse events to the view at view coordinates, with global positions mapped from them.
    const auto mouse = [this](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(at), Form->ImageASCII->mapToGlobal(QPointF(at)),
                          Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(Form->ImageASCII, &event);
    };
    // The mouse moves by (-50, -40), so the origin moves by (50, 40) and the art follows the
    // pointer.
    mouse(QEvent::MouseButtonPress, QPoint(200, 200), Qt::LeftButton);
    mouse(QEvent::MouseMove, QPoint(150, 160), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, QPoint(150, 160), Qt::NoButton);
    EXPECT_EQ(Form->ScrollBoxASCII->Origin(), before + QPoint(50, 40));
    EXPECT_EQ(Form->ImageASCII->Bitmap(), VisiblePart(*Form));

    // A larger window renders at once, without touching a control.
    Form->resize(Form->width() + 150, Form->height() + 100);
    QApplication::processEvents();
    EXPECT_EQ(Form->ImageASCII->Bitmap().size(), Form->ImageASCII->size());
    EXPECT_EQ(Form->ImageASCII->Bitmap(), VisiblePart(*Form));

    // A small picture needs no bars and starts at position 0 again.
    Open(WritePicture("small.png", Ramp(10, 10)));
    EXPECT_EQ(Form->ImageASCII->Bitmap().size(), Form->ImageASCII->size());
    EXPECT_FALSE(across->isVisible());
    EXPECT_FALSE(down->isVisible());
    EXPECT_EQ(Form->ScrollBoxASCII->Origin(), QPoint(0, 0));
    EXPECT_EQ(Form->ImageASCII->Bitmap(), VisiblePart(*Form));
}
