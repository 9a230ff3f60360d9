// The Editor page through the real window: drawing on the grid with the mouse
// and the keys, the canvas and cell sizes, the symbol keyboard, the editor
// files, undo and redo, and the clipboard.
#include "app/CharGrid.h"
#include "common/TextCodec.h"
#include "tests/ShellSupport.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace {

// The window with the Editor page current, plus helpers that drive the grid by cell. At gives a
// cell's centre in viewport coordinates, so mouse events land on the cell that is meant.
class EditorTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // Every test here starts on the Editor page with the window active, so key clicks reach
        // the focused grid.
        Form->PageControl2->setCurrentWidget(Form->TabSheetEditor);
        QApplication::setActiveWindow(Form.get());
        // Lets the page switch and the activation settle before the first event.
        QApplication::processEvents();
    }
    CharGrid* Grid() const { return Form->StringGrid1; }
    QWidget* View() const { return Form->StringGrid1->viewport(); }
    // CellRect is taken in the viewport's coordinates, which is where the mouse events are sent.
    QPoint At(int col, int row) const { return Grid()->CellRect(col, row).center(); }
    // An empty string is a cell never written; " " is a written blank.
    QString Cell(int col, int row) const { return Form->Editor.Cell(col, row); }
    void Click(int col, int row, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(View(), button, {}, At(col, row));
    }
    // A stroke with the left button through the given cells, one mouse
    // movement each.
    void Stroke(const std::vector<tg::CellPos>& cells) {
        // The press draws the first cell. Each move then visits one cell in turn, and the release
        // happens at the last.
        QTest::mousePress(View(), Qt::LeftButton, {}, At(cells.front().Col, cells.front().Row));
        for (const tg::CellPos& cell : cells)
            QTest::mouseMove(View(), At(cell.Col, cell.Row));
        QTest::mouseRelease(View(), Qt::LeftButton, {}, At(cells.back().Col, cells.back().Row));
    }
    void Key(int key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(Grid(), Qt::Key(key), modifiers);
    }
    // KeyButtons[i] shows character code i + 32, so index 33 is "A" and index 0 is the blank.
    void PressKey(int index) { QTest::mouseClick(Form->KeyButtons[index], Qt::LeftButton); }
    // Types into a spin edit as the user does: select all, then the keys.
    void Type(QSpinBox* spin, const QString& text) {
        spin->setFocus();
        // selectAll makes the typed text replace the field's text. An empty text is typed as one
        // Backspace over the selection.
        spin->selectAll();
        if (text.isEmpty())
            QTest::keyClick(spin, Qt::Key_Backspace);
        else
            QTest::keyClicks(spin, text);
    }
    void Write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray Read(const QString& path) {
        QFile file(path);
        // An unreadable file gives empty bytes, which a check can still compare.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void Load(const QString& path) {
        // The file is chosen for the load dialog before the button is clicked.
        Dialogs->ChooseFile(path);
        Form->ButtonEditorLoad->click();
    }
    void Save(const QString& path) {
        Dialogs->ChooseFile(path);
        Form->ButtonEditorSave->click();
    }
    // Types the path into the save dialog's name box and accepts; the dialog
    // takes paths into folders that do not exist only this way.
    void SaveTyped(const QString& path) {
        // The handler types into the dialog's name box, found by its object name, accepts the
        // dialog and returns the dialog's result as its answer.
        Dialogs->Then([path](QDialog& dialog) {
            auto& files = dynamic_cast<QFileDialog&>(dialog);
            auto* nameBox = files.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            EXPECT_NE(nameBox, nullptr);
            nameBox->setText(path);
            static_cast<QDialog&>(files).accept();
            return files.result();
        });
        Form->ButtonEditorSave->click();
    }
    // The file name the next save dialog offers, and the folder it opens in.
    QString Offered(QString* folder = nullptr) {
        // The handler reads the proposed name and folder and then rejects, so the click saves
        // nothing.
        QString offered;
        Dialogs->Then([&](QDialog& dialog) {
            auto& files = dynamic_cast<QFileDialog&>(dialog);
            auto* nameBox = files.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            offered = nameBox != nullptr ? nameBox->text() : QString();
            if (folder != nullptr)
                *folder = files.directory().absolutePath();
            return int(QDialog::Rejected);
        });
        Form->ButtonEditorSave->click();
        return offered;
    }
    // value() gives an empty string for a row past the end of the list.
    QString Row(int row) const { return Form->Editor.Rows().value(row); }
    // Answers the next prompt about a changed drawing.
    void Answer(QMessageBox::StandardButton button) {
        // The handler checks that the prompt is the discard question before it answers.
        Dialogs->Then([button](QDialog& dialog) {
            EXPECT_EQ(dialog.objectName(), "FormDiscard");
            return int(button);
        });
    }
};

TEST_F(EditorTest, ClicksDrawAndEraseWithTheChosenCharacter) {
    // Draw mode and the "#" key are what a new window starts with.
    EXPECT_TRUE(Form->SpeedButtonDraw->isChecked());
    EXPECT_TRUE(Form->DrawMode);
    Click(2, 1);
    EXPECT_EQ(Cell(2, 1), "#");
    // A click also makes the clicked cell current.
    EXPECT_EQ(Grid()->currentColumn(), 2);
    EXPECT_EQ(Grid()->currentRow(), 1);
    PressKey(33); // "A"
    Click(2, 1);  // the current cell again
    EXPECT_EQ(Cell(2, 1), "A");
    // A right click empties the cell to "", unlike erase mode below, which writes a blank.
    Click(3, 1, Qt::RightButton);
    EXPECT_EQ(Cell(3, 1), "");

    // Erasing writes a blank; a key chosen meanwhile keeps erase mode.
    QTest::mouseClick(Form->SpeedButtonErase, Qt::LeftButton);
    EXPECT_FALSE(Form->SpeedButtonDraw->isChecked());
    PressKey(34);
    EXPECT_FALSE(Form->DrawMode);
    Click(2, 1);
    EXPECT_EQ(Cell(2, 1), " ");
    // Back in draw mode, the last key pressed, "B", is drawn.
    QTest::mouseClick(Form->SpeedButtonDraw, Qt::LeftButton);
    Click(4, 4);
    EXPECT_EQ(Cell(4, 4), "B");
    // Button 0 is the blank, drawn although draw mode is on.
    PressKey(0);
    Click(5, 4);
    EXPECT_EQ(Cell(5, 4), " ");

    // Clear empties the canvas and focuses the grid; the current cell stays.
    Form->ButtonEditorLoad->setFocus();
    // The drawing has changed, so Clear asks first; Discard lets it go on.
    Answer(QMessageBox::Discard);
    Form->ButtonEditorClear->click();
    EXPECT_EQ(Cell(2, 1), "");
    EXPECT_EQ(Cell(5, 4), "");
    EXPECT_EQ(Form->Editor.StoredCells(), 0);
    EXPECT_TRUE(Grid()->hasFocus());
    // Column 5 is the last cell clicked.
    EXPECT_EQ(Grid()->currentColumn(), 5);
    // The blank key chosen before Clear stays the drawing character.
    EXPECT_EQ(Form->DrawChar, " ");
}

TEST_F(EditorTest, StrokesLeaveNoGapsAndKeysDrawAlongTheWay) {
    // Slow: every cell visited. Fast: one movement from end to end.
    Stroke({{0, 0}, {1, 0}, {2, 0}, {3, 0}});
    EXPECT_EQ(Row(0).left(5), "#### ");
    Form->Editor.Clear();
    // One move from (1,2) to (21,12). The cells between are filled along the line: 21 of them,
    // since the longer side spans 20 steps plus its start.
    Stroke({{1, 2}, {21, 12}});
    for (const tg::CellPos& cell : tg::LineCells({1, 2}, {21, 12}))
        EXPECT_EQ(Cell(cell.Col, cell.Row), "#") << cell.Col << "," << cell.Row;
    // Only the line's cells are stored, because the earlier stroke was cleared.
    EXPECT_EQ(Form->Editor.StoredCells(), 21);
    // Moving without the button held draws nothing.
    QTest::mouseMove(View(), At(30, 3));
    EXPECT_EQ(Cell(30, 3), "");

    Form->Editor.Clear();
    // The click draws (0,0). Each arrow key then steps and draws the cell it reaches.
    Click(0, 0);
    Key(Qt::Key_Right);
    Key(Qt::Key_Right);
    Key(Qt::Key_Down);
    Key(Qt::Key_Left); // cannot leave the canvas: no step, no write
    Key(Qt::Key_Home);
    Key(Qt::Key_Left);
    // Traced: Right, Right give (1,0) and (2,0); Down gives (2,1); Left gives (1,1); Home gives
    // (0,1); the last Left has nowhere to go. Rows 0 and 1 therefore both start with three "#".
    EXPECT_EQ(Row(0).left(4), "### ");
    EXPECT_EQ(Row(1).left(4), "### ");
    // End goes to the last column, 99 on the 100-column canvas, and draws there. Ctrl+End goes to
    // the last cell of all.
    Key(Qt::Key_End);
    EXPECT_EQ(Cell(99, 1), "#");
    Key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(Cell(99, 99), "#");
    // Reaching row 99 scrolls the grid down.
    EXPECT_GT(Grid()->verticalScrollBar()->value(), 0);
}

TEST_F(EditorTest, DraggingBeyondTheEdgeScrollsAndDraws) {
    // The last column that fits wholly in the viewport.
    const int lastVisible = View()->width() / Grid()->columnWidth() - 1;
    const QPoint start = At(lastVisible - 1, 2);
    QTest::mousePress(View(), Qt::LeftButton, {}, start);
    // The pointer is held 30 pixels past the right edge, where the grid scrolls by itself.
    QTest::mouseMove(View(), QPoint(View()->width() + 30, start.y()));
    // Waits at most 300 × 10 ms for the scrolling to carry the current cell four columns past the
    // edge.
    for (int i = 0; i < 300 && Grid()->currentColumn() < lastVisible + 4; ++i)
        QTest::qWait(10);
    QTest::mouseRelease(View(), Qt::LeftButton, {}, QPoint(View()->width() + 30, start.y()));
    const int reached = Grid()->currentColumn();
    EXPECT_GE(reached, lastVisible + 4);
    EXPECT_GT(Grid()->horizontalScrollBar()->value(), 0);
    // Every column passed by the scrolling is drawn, with no gap from the start to the last cell
    // reached.
    for (int col = lastVisible - 1; col <= reached; ++col)
        EXPECT_EQ(Cell(col, 2), "#") << col;
    // After the release nothing moves any more.
    QTest::qWait(100);
    // With the button released, the current cell stays where the release left it.
    EXPECT_EQ(Grid()->currentColumn(), reached);
}

TEST_F(EditorTest, CanvasSizeHidesAndShowsCellsAndTheGridMovesWriteNothing) {
    Click(50, 3);
    // "A" is chosen after the click. Any drawing done by the canvas change would therefore show as
    // "A".
    PressKey(33);
    // Typing "10" passes through 1 column; the current cell moves with the
    // canvas but nothing is drawn by it.
    Type(Form->CSpinEditCanvasWidth, QStringLiteral("10"));
    Type(Form->CSpinEditCanvasHeight, QStringLiteral("10"));
    EXPECT_EQ(Form->CanvasWidth, 10);
    EXPECT_EQ(Grid()->columnCount(), 10);
    EXPECT_EQ(Grid()->rowCount(), 10);
    // The current cell ends at (0,0), and StoredCells stays at 1: nothing was drawn on the way.
    EXPECT_EQ(Grid()->currentColumn(), 0);
    EXPECT_EQ(Grid()->currentRow(), 0);
    EXPECT_EQ(Form->Editor.StoredCells(), 1);
    // The hidden "#" at column 50 is not part of the visible row.
    EXPECT_EQ(Row(3), "          ");
    Answer(QMessageBox::Discard);
    // Clear empties only the visible 10 by 10 cells. The cell at column 50 lies outside them and
    // survives, as the growth back to 100 shows.
    Form->ButtonEditorClear->click();
    Type(Form->CSpinEditCanvasWidth, QStringLiteral("100"));
    Type(Form->CSpinEditCanvasHeight, QStringLiteral("100"));
    EXPECT_EQ(Cell(50, 3), "#");
    EXPECT_EQ(Row(3).mid(50, 1), "#");

    // 0 shows one column and stays in the field; an emptied text is 0 at once.
    Type(Form->CSpinEditCanvasWidth, QStringLiteral("0"));
    // The field holds 0 while the grid shows one column. A negative height likewise stays in the
    // field, and the grid keeps one row.
    EXPECT_EQ(Form->CanvasWidth, 0);
    EXPECT_EQ(Grid()->columnCount(), 1);
    Type(Form->CSpinEditCanvasHeight, QStringLiteral("-4"));
    EXPECT_EQ(Form->CanvasHeight, -4);
    EXPECT_EQ(Grid()->rowCount(), 1);
    // An emptied cell-width field reads 0 at once, and the column width becomes 1 pixel.
    Type(Form->CSpinEditCellWidth, QString());
    EXPECT_EQ(Form->CSpinEditCellWidth->text(), "0");
    EXPECT_EQ(Form->CellWidth, 0);
    EXPECT_EQ(Grid()->columnWidth(), 1);
    Type(Form->CSpinEditCellHeight, QStringLiteral("25"));
    EXPECT_EQ(Form->CellHeight, 25);
    EXPECT_EQ(Grid()->rowHeight(), 25);
    // Beyond the cap the field stops at it.
    Form->CSpinEditCanvasWidth->setValue(123456);
    EXPECT_EQ(Form->CanvasWidth, tg::MaxCanvasSize);
    EXPECT_EQ(Grid()->columnCount(), tg::MaxCanvasSize);

    Answer(QMessageBox::Discard);
    Form->close();
    // Closing writes the fields as they are: 10000 from the capped width, and -4 and 0 kept
    // although the grid showed 1.
    QFile settings(Form->SettingsFileName());
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    const QByteArray text = settings.readAll();
    EXPECT_TRUE(text.contains("canvasWidth=10000\r\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("canvasHeight=-4\r\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("cellWidth=0\r\n")) << text.toStdString();
}

TEST_F(EditorTest, PositionLabelsShowTheCellUnderThePointer) {
    // Empty until the pointer has been over the grid.
    EXPECT_EQ(Form->LabelPosCol->text(), "");
    QTest::mouseMove(View(), At(0, 0));
    EXPECT_EQ(Form->LabelPosCol->text(), "0");
    EXPECT_EQ(Form->LabelPosRow->text(), "0");
    QTest::mouseMove(View(), At(7, 3));
    EXPECT_EQ(Form->LabelPosCol->text(), "7");
    EXPECT_EQ(Form->LabelPosRow->text(), "3");
    Form->CSpinEditCanvasWidth->setValue(5);
    // A point 20 pixels past the fifth column's right edge is no cell: both labels show -1, and
    // GridCol is -1.
    QTest::mouseMove(View(), QPoint(5 * Grid()->columnWidth() + 20, 5));
    EXPECT_EQ(Form->LabelPosCol->text(), "-1");
    EXPECT_EQ(Form->LabelPosRow->text(), "-1");
    EXPECT_EQ(Form->GridCol, -1);
    // The keys move the current cell, not the labels.
    Click(1, 1);
    Key(Qt::Key_Down);
    // Moving with a key leaves the label at the -1 that the pointer set.
    EXPECT_EQ(Form->LabelPosRow->text(), "-1");
}

TEST_F(EditorTest, KeyboardHas224KeysInOneGroupCentredInThePanel) {
    ASSERT_EQ(Form->KeyButtons.size(), 224);
    for (int i = 0; i < 224; ++i) {
        QToolButton* key = Form->KeyButtons[i];
        // The names run from sbKey0 to sbKey223, one for each code from 32 to 255.
        EXPECT_EQ(key->objectName(), QStringLiteral("sbKey%1").arg(i));
        EXPECT_EQ(key->parentWidget(), Form->PanelKeyboard);
        EXPECT_EQ(key->size(), QSize(22, 22));
        EXPECT_EQ(key->focusPolicy(), Qt::NoFocus);
        EXPECT_TRUE(key->isCheckable());
        // Only key 3, code 35 "#", starts checked, which matches DrawChar.
        EXPECT_EQ(key->isChecked(), i == 3) << i;
        // A "&" is doubled in a button's text to show as itself, so the doubled form is folded
        // back before comparing.
        const QString shown = key->text().replace(QStringLiteral("&&"), QStringLiteral("&"));
        EXPECT_EQ(shown, QString(tg::CodePageChar(static_cast<unsigned char>(i + 32)))) << i;
    }
    // The last key shows code 255.
    EXPECT_EQ(Form->findChild<QToolButton*>("sbKey223")->text(), QString(QChar(0xFF)));
    EXPECT_EQ(Form->DrawChar, "#");
    EXPECT_EQ(Form->KeyButtons[0]->font().family(), "Courier New");

    // The designed panel size places the block at 15, 18.
    Form->PanelKeyboard->resize(867, 169);
    EXPECT_EQ(Form->KeyButtons[0]->pos(), QPoint(15, 18));
    // Key 37 ends the first row at 15 + 37 × 22 = 829. Key 38 starts the second row 22 pixels
    // lower.
    EXPECT_EQ(Form->KeyButtons[37]->pos(), QPoint(829, 18));
    EXPECT_EQ(Form->KeyButtons[38]->pos(), QPoint(15, 40));
    // Code 222 starts the sixth row, code 255 ends it four places short.
    EXPECT_EQ(Form->KeyButtons[190]->pos(), QPoint(15, 128));
    EXPECT_EQ(Form->KeyButtons[223]->pos(), QPoint(15 + 33 * 22, 128));

    // After the window has taken a new size the block is centred in it.
    Form->resize(1300, 800);
    QApplication::processEvents();
    // The same centring at the new width: half of what the 836 pixels of keys leave across, and 18
    // above in the 169-pixel height.
    const int margin = (Form->PanelKeyboard->width() - 38 * 22) / 2;
    EXPECT_GT(Form->PanelKeyboard->width(), 1000);
    EXPECT_EQ(Form->KeyButtons[0]->pos(), QPoint(margin, (169 - 132) / 2));

    // Pressing keys: one stays pressed, again keeps it, focus stays put.
    Grid()->setFocus();
    // The grid has focus and a current cell; pressing keys must leave both unchanged.
    Click(0, 0);
    PressKey(33);
    // A second press of the checked key keeps it checked instead of unchecking it.
    PressKey(33);
    EXPECT_TRUE(Form->KeyButtons[33]->isChecked());
    EXPECT_FALSE(Form->KeyButtons[3]->isChecked());
    EXPECT_EQ(Form->DrawChar, "A");
    PressKey(34);
    EXPECT_FALSE(Form->KeyButtons[33]->isChecked());
    EXPECT_TRUE(Grid()->hasFocus());
    EXPECT_EQ(Grid()->currentColumn(), 0);
    // A lone "&" shows "&" and draws "&".
    PressKey(6);
    EXPECT_TRUE(QKeySequence::mnemonic(Form->KeyButtons[6]->text()).isEmpty());
    EXPECT_EQ(Form->DrawChar, "&");
    Click(1, 0);
    EXPECT_EQ(Cell(1, 0), "&");
    // The earlier "#" at (0,0) is untouched by the key presses.
    EXPECT_EQ(Cell(0, 0), "#");
}

TEST_F(EditorTest, SaveWritesTheCanvasAndOffersTheLoadedName) {
    QString folder;
    // Before anything is loaded, the dialog offers ascii.txt in the saves folder.
    EXPECT_EQ(Offered(&folder), "ascii.txt");
    EXPECT_EQ(folder, QDir(Path("saves")).absolutePath());
    const QString path = Path("saves/ascii.txt");
    Save(path);
    // The untouched 100 by 100 canvas saves as 100 rows of 100 blanks and CRLF, 102 bytes each.
    const QByteArray blank = QByteArray(100, ' ').append("\r\n");
    EXPECT_EQ(Read(path), blank.repeated(100));

    Form->CSpinEditCanvasWidth->setValue(3);
    Form->CSpinEditCanvasHeight->setValue(2);
    Click(0, 0);
    PressKey(0x80 - 32); // the euro sign, byte 0x80
    Click(2, 1);
    Save(path);
    // Cells never written save as blanks, and the euro key saves as the single byte 0x80.
    EXPECT_EQ(Read(path), QByteArray("#  \r\n  \x80\r\n"));

    // Cancelling writes nothing; a path that cannot be created is reported.
    Dialogs->Cancel();
    Form->ButtonEditorSave->click();
    const QString missing = Path("missing/art.txt");
    // A name in a folder that does not exist: the error names the path, and no folder is made.
    SaveTyped(missing);
    EXPECT_EQ(Dialogs->Errors, QStringList{"Cannot create file " + missing});
    EXPECT_FALSE(QFile::exists(Path("missing")));
    // Cleared so the check at the end sees only later errors.
    Dialogs->Errors.clear();

    const QString loaded = Path("saves/picture.txt");
    Write(loaded, "x");
    // Loading sets the name the next save will offer.
    Load(loaded);
    EXPECT_EQ(Form->EditorFileName, "picture.txt");
    // Saving under another name keeps the loaded name as the one offered.
    Save(Path("other.txt"));
    EXPECT_EQ(Offered(), "picture.txt");
    EXPECT_TRUE(Dialogs->Errors.isEmpty());

    EXPECT_EQ(Dialogs->Unexpected, 0);
}

TEST_F(EditorTest, LoadPutsEveryByteIntoItsCell) {
    const struct {
        const char* Name;
        QByteArray Bytes;
        QStringList Rows; // the first rows of the 100-column canvas, trimmed
    } cases[] = {
        {"crlf", "ab\r\n\r\nc\r\n", {"ab", "", "c", ""}},
        {"lf", "ab\n\nc\n", {"ab", "", "c", ""}},
        {"cr", "ab\r\rc", {"ab", "", "c", ""}},
        {"tab", "a\tb\r\n", {"a\tb", ""}},
        {"bom", "\xEF\xBB\xBFhi", {"hi", ""}}, // a UTF-8 byte-order mark is no character
        {"zero", QByteArray("ab\0cd\r\nef", 9), {"ab", ""}},
        {"blank", " x ", {" x", ""}},
    };
    // The line-end cases crlf, lf and cr all give the rows "ab", "", "c". A tab stays one cell,
    // the byte-order mark is skipped, and nothing after the zero byte appears. Each file is loaded
    // over a drawing, so every case also checks that the load clears the drawing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Click(0, 7); // something to be cleared by the load
        const QString path = Path(QStringLiteral("saves/%1.txt").arg(c.Name));
        Write(path, c.Bytes);
        Answer(QMessageBox::Discard);
        Load(path);
        // An all-blank row stands for an empty expected row. Otherwise, the start of the row is
        // compared with the expected text.
        for (qsizetype i = 0; i < c.Rows.size(); ++i)
            EXPECT_EQ(Row(int(i)).trimmed().isEmpty() ? QString()
                                                      : Row(int(i)).left(c.Rows[i].size()),
                      c.Rows[i])
                << i;
        EXPECT_EQ(Cell(0, 7), "");
    }
    // After the last case, " x ": its blanks are stored blanks, and column 3, past the three
    // bytes, is never written.
    EXPECT_EQ(Cell(0, 0), " "); // a blank of the file is a blank cell
    EXPECT_EQ(Cell(1, 0), "x");
    EXPECT_EQ(Cell(3, 0), "");
    EXPECT_TRUE(Dialogs->Errors.isEmpty());
    // A load gives focus to the grid.
    EXPECT_TRUE(Grid()->hasFocus());

    // Tab saved back as a tab.
    Load(Path("saves/tab.txt"));
    // The canvas is cut to the three cells a, tab and b, so the saved line is exactly those bytes.
    Form->CSpinEditCanvasWidth->setValue(3);
    Form->CSpinEditCanvasHeight->setValue(1);
    Save(Path("saves/tab2.txt"));
    EXPECT_EQ(Read(Path("saves/tab2.txt")), QByteArray("a\tb\r\n"));
    EXPECT_EQ(Dialogs->Errors, QStringList());
    EXPECT_EQ(Dialogs->Unexpected, 0);
}

TEST_F(EditorTest, LongLinesGoBeyondTheCanvasAndShowWhenItGrows) {
    // 150 letters cycling from A to Z, half again as long as the 100-column canvas.
    QByteArray line;
    for (int i = 0; i < 150; ++i)
        line += char('A' + i % 26);
    const QString path = Path("saves/long.txt");
    // Three long lines, then "z" in row 3.
    Write(path, (line + "\r\n").repeated(3) + "z");
    Load(path);
    // The canvas shows the first 100 characters of the line.
    EXPECT_EQ(Row(0), QString::fromLatin1(line.left(100)));
    Save(Path("saves/cut.txt"));
    const QByteArray cut = Read(Path("saves/cut.txt"));
    // Save writes only the canvas: 100 rows of 100 characters plus CRLF, 10200 bytes. Row 3 starts
    // at byte 3 × 102 with "z", padded with blanks.
    EXPECT_EQ(cut.size(), 10200);
    EXPECT_TRUE(cut.startsWith(line.left(100) + "\r\n"));
    EXPECT_TRUE(cut.mid(3 * 102).startsWith("z" + QByteArray(99, ' ') + "\r\n"));
    // Widening to 150 columns shows the rest of the kept line.
    Form->CSpinEditCanvasWidth->setValue(150);
    EXPECT_EQ(Row(2), QString::fromLatin1(line));
    // Shrinking the height hides "z"; it is kept for later.
    Form->CSpinEditCanvasHeight->setValue(3);
    // Clear empties only the three rows shown, so the hidden "z" in row 3 survives.
    Form->ButtonEditorClear->click();
    EXPECT_EQ(Cell(0, 3), "z");
}

TEST_F(EditorTest, LoadFailuresChangeNoCell) {
    // A "#" at (0,0), which must be kept through every failure.
    Click(0, 0);
    Answer(QMessageBox::Discard);
    Dialogs->Cancel();
    // The load dialog is cancelled.
    Form->ButtonEditorLoad->click();
    EXPECT_EQ(Cell(0, 0), "#");

    const QString missing = Path("saves/none.txt");
    Answer(QMessageBox::Discard);
    Load(missing);
    EXPECT_EQ(Dialogs->Errors, QStringList{"Cannot open file " + missing});
    // A missing file is reported, and it gives its name to the next save although nothing was
    // read.
    EXPECT_EQ(Form->EditorFileName, "none.txt");
    EXPECT_EQ(Cell(0, 0), "#");

    // A file too large to keep is refused before anything changes.
    const QString large = Path("saves/large.txt");
    {
        QFile file(large);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(tg::MaxEditorFileSize + 1)); // sparse: no disk taken
    }
    Dialogs->Errors.clear();
    Answer(QMessageBox::Discard);
    Load(large);
    // Exactly one error, naming the path and the size limit.
    ASSERT_EQ(Dialogs->Errors.size(), 1);
    EXPECT_EQ(Dialogs->Errors[0], "File " + large + " is too large to load (more than " +
                                      QString::number(tg::MaxEditorFileSize) + " bytes)");
    // The refused file does not take the name: none.txt stays.
    EXPECT_EQ(Form->EditorFileName, "none.txt");
    EXPECT_EQ(Cell(0, 0), "#");
    EXPECT_EQ(Offered(), "none.txt");
}

TEST_F(EditorTest, UndoAndRedoStepByStrokeClearAndLoad) {
    // One stroke, six cells, one undo step.
    Stroke({{0, 0}, {5, 0}});
    Click(0, 2);
    EXPECT_EQ(Row(0).left(7), "###### ");
    // The first undo takes back only the click; the second takes back the whole stroke.
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Cell(0, 2), "");
    EXPECT_EQ(Row(0).left(7), "###### ");
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Form->Editor.StoredCells(), 0);
    // Ctrl+Shift+Z and Ctrl+Y both redo, one step each.
    Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Row(0).left(7), "###### ");
    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Cell(0, 2), "#");

    Answer(QMessageBox::Discard);
    Form->ButtonEditorClear->click();
    EXPECT_EQ(Form->Editor.StoredCells(), 0);
    // Clear is a step too. Undoing it brings back the six stroke cells and the clicked cell, seven
    // in all.
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Form->Editor.StoredCells(), 7);

    const QString path = Path("saves/two.txt");
    Write(path, "ab\r\n");
    Answer(QMessageBox::Discard);
    Load(path);
    EXPECT_EQ(Form->Editor.StoredCells(), 2);
    Key(Qt::Key_Z, Qt::ControlModifier); // the load and its clearing at once
    // The canvas as it was before the load: seven cells, including (0,2).
    EXPECT_EQ(Form->Editor.StoredCells(), 7);
    EXPECT_EQ(Cell(0, 2), "#");
}

TEST_F(EditorTest, CtrlCCopiesTheCanvasAsText) {
    Form->CSpinEditCanvasWidth->setValue(3);
    Form->CSpinEditCanvasHeight->setValue(2);
    Click(1, 0);
    // Column 7 lies outside the 3 by 2 canvas.
    Form->Editor.Write(7, 0, QStringLiteral("x")); // outside: not copied
    QGuiApplication::clipboard()->clear();
    Key(Qt::Key_C, Qt::ControlModifier);
    // Each canvas row, with blanks for cells never written, ends with a newline.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), " # \n   \n");
}

// Sizes in the settings file that no grid can take start the window with
// capped ones, and those are what the file keeps.
class EditorStartTest : public ShellTest {};

TEST_F(EditorStartTest, HugeCanvasSizesFromTheSettingsAreCapped) {
    // Each row gives the stored width and height, the value the width field must hold and the
    // number of columns the grid shows. INT_MAX is capped, while INT_MIN stays in the field with
    // one column shown.
    const struct {
        const char* Width;
        const char* Height;
        int Field, Shown;
    } cases[] = {{"2147483647", "100000", tg::MaxCanvasSize, tg::MaxCanvasSize},
                 {"100000", "2147483647", tg::MaxCanvasSize, tg::MaxCanvasSize},
                 {"-2147483648", "0", INT_MIN, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Width);
        // Every case also stores a cellWidth of -3, shown as 1 pixel, and a cellHeight of INT_MAX,
        // shown as tg::MaxCellSize.
        WriteBytes(SettingsPath(), QByteArray("[Options]\r\nfirstStart=0\r\ncanvasWidth=") +
                                       c.Width + "\r\ncanvasHeight=" + c.Height +
                                       "\r\ncellWidth=-3\r\ncellHeight=2147483647\r\n");
        auto form = Launch();
        EXPECT_EQ(form->CanvasWidth, c.Field);
        EXPECT_EQ(form->StringGrid1->columnCount(), c.Shown);
        EXPECT_EQ(form->CSpinEditCanvasWidth->value(), c.Field);
        EXPECT_EQ(form->StringGrid1->columnWidth(), 1);
        EXPECT_EQ(form->StringGrid1->rowHeight(), tg::MaxCellSize);
        // The far corner can be drawn and saved.
        form->PageControl2->setCurrentWidget(form->TabSheetEditor);
        // Ctrl+End reaches the last column shown.
        QTest::keyClick(form->StringGrid1, Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(form->StringGrid1->currentColumn(), c.Shown - 1);
        // The handler answers Discard to the prompt that closing raises after drawing.
        Dialogs->Then([](QDialog&) { return int(QMessageBox::Discard); }); // it drew
        form->close();
        // The file keeps the field's width and the stored cell height unchanged.
        const QByteArray text = ReadBytes(SettingsPath());
        EXPECT_TRUE(text.contains("canvasWidth=" + QByteArray::number(c.Field) + "\r\n"))
            << text.toStdString();
        EXPECT_TRUE(text.contains("cellHeight=2147483647\r\n")) << text.toStdString();
    }
    EXPECT_EQ(Dialogs->Errors, QStringList());
}

} // namespace

namespace {

// Tests of the drawing tools, which are chosen by letter keys on the grid.
class EditorToolTest : public EditorTest {
protected:
    // Chooses a tool by its key on the grid.
    void Tool(char key) {
        Grid()->setFocus();
        // Qt's letter keys run in order from Key_A, so 'L' gives Key_L.
        Key(Qt::Key_A + (key - 'A'));
    }
    // Presses at from, makes one move straight to to and releases there, with the same modifiers
    // throughout.
    void Drag(tg::CellPos from, tg::CellPos to, Qt::KeyboardModifiers keys = {}) {
        QTest::mousePress(View(), Qt::LeftButton, keys, At(from.Col, from.Row));
        QTest::mouseMove(View(), At(to.Col, to.Row));
        QTest::mouseRelease(View(), Qt::LeftButton, keys, At(to.Col, to.Row));
    }
    // The canvas copied by Ctrl+C (nothing selected), rows trimmed, "|" between.
    std::string Copied() {
        // The selection is emptied first, so Ctrl+C copies the whole canvas and not just the
        // selection.
        Form->Tools.State.Selection = {};
        QGuiApplication::clipboard()->clear();
        Key(Qt::Key_C, Qt::ControlModifier);
        // For example, " # \n   \n" splits into " # ", "   " and "". Trailing blanks are cut and
        // empty rows at the end are dropped, which leaves " #".
        QStringList rows = QGuiApplication::clipboard()->text().split(QLatin1Char('\n'));
        for (QString& row : rows)
            while (row.endsWith(QLatin1Char(' ')))
                row.chop(1);
        while (!rows.isEmpty() && rows.last().isEmpty())
            rows.removeLast();
        return rows.join(QLatin1Char('|')).toStdString();
    }
    // Types characters as a keyboard layout gives them, one key each.
    void TypeText(const QString& text) {
        for (const QChar c : text) {
            // Key_unknown with a text, as a layout sends a character that has no Qt key code; the
            // grid must go by the text.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(Grid(), &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(Grid(), &release);
        }
    }
    void Canvas(int width, int height) {
        Form->CSpinEditCanvasWidth->setValue(width);
        Form->CSpinEditCanvasHeight->setValue(height);
    }
};

} // namespace

TEST_F(EditorToolTest, EachToolByItsKeyAndTheMouse) {
    Canvas(10, 5);
    // Each tool button's tooltip ends with its key letter in brackets.
    for (QToolButton* button : Form->ToolButtons)
        EXPECT_TRUE(button->toolTip().contains(QRegularExpression(" \\([A-Z]\\)$")))
            << button->objectName().toStdString();

    Tool('L'); // line in ASCII with an arrow head; Shift keeps it straight
    EXPECT_TRUE(Form->findChild<QToolButton*>("SpeedButtonLine")->isChecked());
    Form->ComboBoxLineStyle->setCurrentIndex(1);
    Form->CheckBoxArrow->setChecked(true);
    // Shift keeps the line straight although its end is one row down: five cells on row 0, the
    // last an arrow head.
    Drag({0, 0}, {4, 1}, Qt::ShiftModifier);
    EXPECT_EQ(Copied(), "---->");

    Tool('U'); // a rounded box filled with dots
    Form->ComboBoxBoxStyle->setCurrentIndex(5);
    Form->EditFillChar->setText(QStringLiteral("."));
    // A box from (0,1) to (3,3), four wide and three high, with its inside filled with dots.
    Drag({0, 1}, {3, 3});
    EXPECT_EQ(Copied(), "---->|╭──╮|│..│|╰──╯");

    Tool('G'); // fill the outside with the chosen key
    // Index '~' − 32 is the "~" key. The fill from (9,4) covers the empty area around the line and
    // the box.
    PressKey('~' - 32);
    Click(9, 4);
    EXPECT_EQ(Copied(), "---->~~~~~|╭──╮~~~~~~|│..│~~~~~~|╰──╯~~~~~~|~~~~~~~~~~");

    Tool('E'); // the eraser, and B back to the pencil
    Click(9, 0);
    // The eraser writes a blank at (9,0), and the first nine cells are unchanged.
    EXPECT_EQ(Copied().substr(0, 9), "---->~~~~");
    EXPECT_EQ(Cell(9, 0), " ");
    Tool('B');
    PressKey('*' - 32);
    Click(9, 0);
    EXPECT_EQ(Cell(9, 0), "*");

    Tool('I'); // the picker takes "╮" and presses its key on the box page
    // (3,1) is the box's top right corner. The picker takes its character and shows the key for
    // it.
    Click(3, 1);
    EXPECT_EQ(Form->DrawChar, QString::fromUtf8("╮"));
    EXPECT_TRUE(Form->findChild<QToolButton*>("KeyPageBox")->isChecked());
    EXPECT_TRUE(Form->KeyGroup->checkedButton()->isVisible());
    EXPECT_EQ(Form->KeyGroup->checkedButton()->text(), QString::fromUtf8("╮"));

    Tool('T'); // text: typing, Enter, Backspace; arrows move without drawing
    // Traced: "Hey" goes to (5,2) to (7,2), and Backspace blanks the "y". Return moves to (5,3),
    // and Right moves to (6,3) without drawing. Then é and ✓ land in columns 6 and 7.
    Click(5, 2);
    TypeText(QStringLiteral("Hey"));
    Key(Qt::Key_Backspace);
    Key(Qt::Key_Return);
    Key(Qt::Key_Right);
    TypeText(QString::fromUtf8("é✓"));
    EXPECT_EQ(Form->Editor.Rows()[2].mid(5), "He ~~"); // over the fill
    EXPECT_EQ(Form->Editor.Rows()[3].mid(5), QString::fromUtf8("~é✓~~"));
    // Two undos take back what was typed on row 3.
    Key(Qt::Key_Z, Qt::ControlModifier);
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Form->Editor.Rows()[3].mid(5), "~~~~~");
}

TEST_F(EditorToolTest, SelectCutCopyPasteAndMoveThroughTheClipboard) {
    Canvas(8, 4);
    QGuiApplication::clipboard()->setText(QStringLiteral("ab\ncd\n"));
    Tool('M');
    Click(1, 1);
    // After the paste, the Select tool is the one checked.
    Key(Qt::Key_V, Qt::ControlModifier); // floats at the selection
    EXPECT_TRUE(Form->findChild<QToolButton*>("SpeedButtonSelect")->isChecked());
    // Right moves the floating block one column before Return places it, so "ab" lands in columns
    // 2 and 3.
    Key(Qt::Key_Right);
    Key(Qt::Key_Return);
    EXPECT_EQ(Copied(), "|  ab|  cd");

    // Select "b" and "d", move them by dragging, copy and cut.
    Drag({3, 1}, {3, 2});
    // Dragging down column 3 selected "b" and "d"; the copy ends each row with a newline.
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "b\nd\n");
    // A drag that starts inside the selection moves it three columns right and one row up, to
    // (6,0) and (6,1).
    Drag({3, 1}, {6, 0});
    Key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "b\nd\n");
    // The cut leaves "a" and "c" at column 2.
    EXPECT_EQ(Copied(), "|  a|  c");
    Key(Qt::Key_Z, Qt::ControlModifier); // the cut
    // Undoing the cut brings back the moved cells: "b" at (6,0) and "d" at (6,1).
    EXPECT_EQ(Copied(), "      b|  a   d|  c");
    // Escape drops a floating block; Delete clears a selection.
    Key(Qt::Key_V, Qt::ControlModifier);
    Key(Qt::Key_Escape);
    EXPECT_EQ(Copied(), "      b|  a   d|  c");
    // Selects columns 2 to 6 of rows 1 and 2. Delete clears them all, leaving only the "b" of row
    // 0.
    Drag({2, 1}, {6, 2});
    Key(Qt::Key_Delete);
    EXPECT_EQ(Copied(), "      b");
    // A paste larger than the canvas is cut, with a note.
    QGuiApplication::clipboard()->setText(QString(20, QLatin1Char('x')) + "\nx\nx\nx\nx\nx");
    // Escape first clears the selection, so the paste goes to the clicked cell.
    Key(Qt::Key_Escape);
    Click(0, 3);
    Key(Qt::Key_V, Qt::ControlModifier);
    Key(Qt::Key_Return);
    // Only row 3 is left on the 8 by 4 canvas: 8 of the 20 x's, and none of the rows that follow.
    EXPECT_EQ(Copied(), "      b|||xxxxxxxx");
    EXPECT_FALSE(Form->StatusBar1->currentMessage().isEmpty());
}

TEST_F(EditorToolTest, ArrowKeysMoveTheCaretWithoutDrawingExceptThePencil) {
    Canvas(6, 3);
    Tool('L');
    // One click with the line tool stores one cell.
    Click(0, 0); // a one-cell line
    Key(Qt::Key_Right);
    Key(Qt::Key_Down);
    EXPECT_EQ(Grid()->currentColumn(), 1);
    EXPECT_EQ(Grid()->currentRow(), 1);
    // The arrow keys moved the caret to (1,1) but drew nothing.
    EXPECT_EQ(Form->Editor.StoredCells(), 1);
    Tool('B');
    Key(Qt::Key_Right);
    // With the pencil, an arrow key draws the cell it reaches.
    EXPECT_EQ(Cell(2, 1), "#");
}

TEST_F(EditorTest, Utf8AndCodePageFilesLoadAndSaveBackByteForByte) {
    QByteArray high;
    // All 128 high bytes, from 0x80 to 0xFF.
    for (int b = 0x80; b <= 0xFF; ++b)
        high += char(b);
    const struct {
        const char* Name;
        QByteArray Bytes;
        int Width, Height;
        QString FirstCell;
    } cases[] = {
        {"box",
         "\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90"
         "caf\xC3\xA9\xF0\x9F\x98\x80\r\n"
         "\xE2\x94\x94\xE2\x94\x80\xE2\x94\x98 e\xCC\x81   \r\n",
         8, 2, QString::fromUtf8("┌")},
        {"cp1252", high + "\r\n" + high + "\r\n", 128, 2, QString::fromUtf8("€")},
    };
    // Row 0 of "box" is ┌ ─ ┐ c a f é 😀, 8 cells. Row 1 is └ ─ ┘, a blank, e with a combining
    // accent as one cell and three blanks, also 8 cells.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Form->CSpinEditCanvasWidth->setValue(c.Width);
        Form->CSpinEditCanvasHeight->setValue(c.Height);
        const QString path = Path(QStringLiteral("saves/%1.txt").arg(c.Name));
        Write(path, c.Bytes);
        Load(path);
        EXPECT_EQ(Cell(0, 0), c.FirstCell);
        const QString copy = Path(QStringLiteral("saves/%1-copy.txt").arg(c.Name));
        Save(copy);
        // Compared as hex, so a differing byte shows in the failure message.
        EXPECT_EQ(Read(copy).toHex().toStdString(), c.Bytes.toHex().toStdString());
    }
    // The canvas still holds the code-page file, where byte 0x81 at column 1 became U+0081.
    EXPECT_EQ(Cell(1, 0), QString(QChar(0x81))); // an undefined byte of the code page
    Load(Path("saves/box.txt"));
    // The emoji, four bytes in UTF-8, is one cell at column 7.
    EXPECT_EQ(Cell(7, 0), QString::fromUtf8("😀"));
    EXPECT_EQ(Cell(4, 1), QString::fromUtf8("e\xCC\x81"));
    EXPECT_EQ(Dialogs->Errors, QStringList());
}

TEST_F(EditorTest, ALargeSavedCanvasLoadsBack) {
    // 4096 x 4096 cells are 16,785,408 bytes saved.
    Form->CSpinEditCanvasWidth->setValue(4096);
    Form->CSpinEditCanvasHeight->setValue(4096);
    // The far corner is written, so the whole canvas must be written and read back.
    Form->Editor.Write(4095, 4095, QStringLiteral("z"));
    const QString path = Path("saves/large.txt");
    Save(path);
    EXPECT_EQ(QFileInfo(path).size(), 16785408);
    // The corner is changed before loading, so the load's result can be seen.
    Form->Editor.Write(4095, 4095, QStringLiteral("y"));
    Answer(QMessageBox::Discard);
    Load(path);
    EXPECT_EQ(Cell(4095, 4095), "z");
    EXPECT_EQ(Dialogs->Errors, QStringList());
}

TEST_F(EditorTest, ChangedDrawingsAreNotThrownAwayWithoutAsking) {
    Click(0, 0);
    // Cancel keeps the drawing; Save writes it first, then the load goes on.
    Answer(QMessageBox::Cancel);
    Form->ButtonEditorClear->click();
    EXPECT_EQ(Cell(0, 0), "#");
    const QString other = Path("saves/other.txt");
    Write(other, "o");
    const QString kept = Path("saves/kept.txt");
    // Answering Save opens the save dialog first; the load then goes on to its own dialog. The two
    // file choices are queued in that order.
    Answer(QMessageBox::Save);
    Dialogs->ChooseFile(kept);
    Dialogs->ChooseFile(other);
    Form->ButtonEditorLoad->click();
    EXPECT_TRUE(Read(kept).startsWith("#"));
    EXPECT_EQ(Cell(0, 0), "o");
    EXPECT_EQ(Form->EditorFileName, "other.txt");
    // Undoing the load gives the earlier name back.
    Key(Qt::Key_Z, Qt::ControlModifier);
    // The name before the load was empty.
    EXPECT_EQ(Form->EditorFileName, "");
    EXPECT_EQ(Cell(0, 0), "#");
    // Unchanged since the load: no question.
    Key(Qt::Key_Y, Qt::ControlModifier);
    Form->ButtonEditorClear->click();
    // Closing a changed drawing asks; Cancel keeps the window open.
    Click(1, 1);
    Answer(QMessageBox::Cancel);
    // close() returns false when Cancel keeps the window open.
    EXPECT_FALSE(Form->close());
    EXPECT_TRUE(Form->isVisible());
    Answer(QMessageBox::Discard);
    EXPECT_TRUE(Form->close());
    EXPECT_EQ(Dialogs->Unexpected, 0);
    // Four questions: the cancelled Clear, the load answered with Save, and the two closes.
    EXPECT_EQ(Dialogs->Opened.count("FormDiscard"), 4);
}

TEST_F(EditorTest, SaveTrimmedDropsTrailingBlanksAndRows) {
    Click(2, 1);
    const QString path = Path("saves/trimmed.txt");
    Dialogs->ChooseFile(path);
    Form->ButtonEditorSaveTrimmed->click();
    // Trailing blanks of each row and the blank rows after the last drawn row are left out: row 0
    // is empty, and row 1 is two blanks and "#".
    EXPECT_EQ(Read(path), QByteArray("\r\n  #\r\n"));
}

TEST_F(EditorTest, SendToEditorFromTheImageAndTextPages) {
    Form->PageControl2->setCurrentWidget(Form->TabSheetImage);
    Open(WritePicture("small.png", Ramp(60, 30)));
    ASSERT_FALSE(Form->ArtLines.isEmpty());
    Form->CSpinEditCanvasWidth->setValue(10);
    // Ctrl+Shift+E sends the art to the editor and shows the Editor page, where the same command
    // is off.
    QTest::keyClick(Form.get(), Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Form->PageControl2->currentWidget(), Form->TabSheetEditor);
    EXPECT_FALSE(Form->MSendToEditor->isEnabled());
    // The canvas width is set to the art's line length, replacing the 10 set before.
    EXPECT_EQ(Form->CanvasWidth, int(Form->ArtLines[0].size()));
    EXPECT_EQ(Form->Editor.Rows()[0], Form->ArtLines[0]);
    EXPECT_TRUE(Form->StatusBar1->currentMessage().contains("colours"));
    // The whole send is one undo step.
    Key(Qt::Key_Z, Qt::ControlModifier); // one step
    EXPECT_EQ(Form->Editor.StoredCells(), 0);

    Form->PageControl2->setCurrentWidget(Form->TabSheetText);
    Form->EditText->setText(QStringLiteral("Hi"));
    Form->StatusBar1->clearMessage();
    Form->MSendToEditor->trigger();
    ASSERT_FALSE(Form->Banner.Rows.isEmpty());
    EXPECT_EQ(Form->Editor.Rows()[1].left(Form->Banner.Rows[1].size()), Form->Banner.Rows[1]);
    // The status note about colours appeared on the first send only.
    EXPECT_TRUE(Form->StatusBar1->currentMessage().isEmpty()); // the note came once
    EXPECT_EQ(Dialogs->Unexpected, 0);
}

TEST_F(EditorTest, FurtherKeyboardPagesDrawTheirCharactersOneClickAway) {
    // The code page's keys show first; the further pages wait hidden. With
    // room for 38 keys across, every page fits the panel.
    Form->resize(1000, Form->height());
    // Lets the layout place the keys at the new width.
    QApplication::processEvents();
    EXPECT_TRUE(Form->findChild<QToolButton*>("KeyPageSymbols")->isChecked());
    EXPECT_TRUE(Form->KeyButtons[0]->isVisible());
    // Each page's button name, how many keys it shows and one character to draw from it.
    const struct {
        const char* Page;
        int Keys;
        const char* Character;
    } pages[] = {{"KeyPageBox", 128, "╭"},
                 {"KeyPageBlocks", 32, "█"},
                 {"KeyPageArrows", 112, "→"},
                 {"KeyPageShapes", 96, "■"},
                 {"KeyPageBraille", 256, "⣿"}};
    int col = 0;
    for (const auto& page : pages) {
        SCOPED_TRACE(page.Page);
        // A page's keys replace those of the code page. The keys named sbPage<n>Key<m> that are
        // visible are counted.
        QTest::mouseClick(Form->findChild<QToolButton*>(page.Page), Qt::LeftButton);
        EXPECT_FALSE(Form->KeyButtons[0]->isVisible());
        const QList<QToolButton*> keys = Form->PanelKeyboard->findChildren<QToolButton*>(
            QRegularExpression(QStringLiteral("^sbPage\\d+Key\\d+$")));
        int shown = 0;
        for (QToolButton* key : keys)
            shown += key->isVisible() ? 1 : 0;
        EXPECT_EQ(shown, page.Keys);
        QToolButton* key = nullptr;
        for (QToolButton* candidate : keys)
            if (candidate->isVisible() && candidate->text() == QString::fromUtf8(page.Character))
                key = candidate;
        ASSERT_NE(key, nullptr);
        // Every shown key lies inside the panel.
        for (QToolButton* shownKey : keys) {
            if (shownKey->isVisible()) {
                EXPECT_TRUE(Form->PanelKeyboard->rect().contains(shownKey->geometry()))
                    << shownKey->x() << "," << shownKey->y();
            }
        }
        QTest::mouseClick(key, Qt::LeftButton);
        // The page's key becomes the drawing key, which unchecks "#".
        EXPECT_FALSE(Form->KeyButtons[3]->isChecked());
        // One cell for each page, in columns 0 to 4.
        Click(col, 0);
        EXPECT_EQ(Cell(col, 0), QString::fromUtf8(page.Character));
        ++col;
    }
    // Back on the first page, its keys show again.
    QTest::mouseClick(Form->findChild<QToolButton*>("KeyPageSymbols"), Qt::LeftButton);
    EXPECT_TRUE(Form->KeyButtons[3]->isVisible());
}
