// The Editor page: the character grid, the tools, the symbol keyboard and the
// editor text files. The cells, the canvas size and the undo steps live in the
// window's EditorSession and the tools in its EditorTools; these handlers
// drive them and the grid shows the result.
#include "app/TForm1.h"

#include "app/CharGrid.h"
#include "app/DialogSeam.h"
#include "app/FontDialog.h"
#include "common/AppError.h"
#include "common/AppFolders.h"
#include "common/SafeFile.h"
#include "common/TextCodec.h"
#include "editor/KeyPages.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <algorithm>

namespace {

// Calls a function after the watched widget has taken a new size.
class ResizeWatcher : public QObject {
public:
    // The watcher is a child of the watched widget, so it is deleted along with that widget.
    ResizeWatcher(QWidget* watched, std::function<void()> resized)
        : QObject(watched), Resized(std::move(resized)) {
        watched->installEventFilter(this);
    }
    // The callback runs on every Resize event. The event is then passed on to the base class,
    // which does not consume it, so the widget still handles its own resize.
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Resize)
            Resized();
        return QObject::eventFilter(object, event);
    }

private:
    std::function<void()> Resized;
};

// Draws a 16×16 pencil tilted 45 degrees about the pixmap's centre. It is made of a body, an end
// cap, a pointed tip and a dot of lead at the point.
QIcon PencilIcon() {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(8, 8);
    painter.rotate(45);
    painter.setPen(QPen(QColor(60, 60, 60), 1));
    painter.setBrush(QColor(240, 190, 60));
    painter.drawRect(QRectF(-2.5, -7.5, 5, 10));
    painter.setBrush(QColor(230, 150, 150));
    painter.drawRect(QRectF(-2.5, -9, 5, 2));
    QPainterPath tip;
    tip.moveTo(-2.5, 2.5);
    tip.lineTo(2.5, 2.5);
    tip.lineTo(0, 7.5);
    tip.closeSubpath();
    painter.setBrush(QColor(245, 225, 190));
    painter.drawPath(tip);
    painter.setBrush(QColor(40, 40, 40));
    painter.drawEllipse(QPointF(0, 6.5), 0.8, 0.8);
    return QIcon(pixmap);
}

// Draws a 16×16 two-coloured block tilted −45 degrees about the centre.
QIcon EraserIcon() {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(8, 8);
    painter.rotate(-45);
    painter.setPen(QPen(QColor(60, 60, 60), 1));
    painter.setBrush(QColor(235, 120, 140));
    painter.drawRect(QRectF(-6.5, -3.5, 6.5, 7));
    painter.setBrush(QColor(245, 245, 245));
    painter.drawRect(QRectF(0, -3.5, 6.5, 7));
    return QIcon(pixmap);
}

// Finds the spin box's inner line edit, so that typed text can be watched before the spin box
// parses it.
QLineEdit* SpinText(QSpinBox* spin) {
    return spin->findChild<QLineEdit*>();
}

QString NativePath(const QString& path) {
    return QDir::toNativeSeparators(path);
}

} // namespace

void TForm1::ConnectEditor() {
    // Connects a signal to a member handler that runs inside Guard. Any arguments the signal
    // carries are dropped.
    const auto on = [this](auto* sender, auto signal, void (TForm1::*handler)()) {
        connect(sender, signal, this,
                [this, handler] { Guard([this, handler] { (this->*handler)(); }); });
    };
    SpeedButtonDraw->setText(QString());
    SpeedButtonDraw->setIcon(PencilIcon());
    SpeedButtonErase->setText(QString());
    SpeedButtonErase->setIcon(EraserIcon());
    // The exclusive group keeps exactly one tool button checked. Each button's id is its index in
    // ToolButtons, and ToolButtonClick passes that index to Tools.Choose.
    auto* tools = new QButtonGroup(PanelEditorLeft);
    tools->setExclusive(true);
    for (int i = 0; i < ToolButtons.size(); ++i) {
        tools->addButton(ToolButtons[i], i);
        connect(ToolButtons[i], &QToolButton::clicked, this,
                [this, i] { Guard([this, i] { ToolButtonClick(i); }); });
    }
    on(SpeedButtonDraw, &QToolButton::clicked, &TForm1::SpeedButtonDrawClick);
    on(SpeedButtonErase, &QToolButton::clicked, &TForm1::SpeedButtonEraseClick);
    on(ButtonEditorClear, &QPushButton::clicked, &TForm1::ButtonEditorClearClick);
    on(ButtonEditorLoad, &QPushButton::clicked, &TForm1::ButtonEditorLoadClick);
    on(ButtonEditorSave, &QPushButton::clicked, &TForm1::ButtonEditorSaveClick);
    on(ButtonEditorSaveTrimmed, &QPushButton::clicked, &TForm1::ButtonEditorSaveTrimmedClick);
    // A combo index of −1, meaning no item is current, is raised to 0 before it is cast to a
    // style.
    connect(ComboBoxLineStyle, &QComboBox::currentIndexChanged, this,
            [this](int index) { Tools.State.Options.Line = tg::LineStyle(std::max(0, index)); });
    connect(CheckBoxArrow, &QCheckBox::toggled, this,
            [this](bool on) { Tools.State.Options.ArrowHead = on; });
    connect(ComboBoxBoxStyle, &QComboBox::currentIndexChanged, this,
            [this](int index) { Tools.State.Options.Box = tg::BoxStyle(std::max(0, index)); });
    // Only the text's first user character becomes the fill character.
    connect(EditFillChar, &QLineEdit::textChanged, this, [this](const QString& text) {
        Tools.State.Options.FillChar = tg::FirstUserCharacter(text);
    });

    // The canvas spin edits stop at the grid's cap; below it they keep any
    // value, 0 and negative ones included. An emptied text counts as 0.
    CSpinEditCanvasWidth->setMaximum(tg::MaxCanvasSize);
    CSpinEditCanvasHeight->setMaximum(tg::MaxCanvasSize);
    // Each spin box is paired with the handler that its valueChanged signal runs.
    const std::pair<QSpinBox*, void (TForm1::*)()> spins[] = {
        {CSpinEditCanvasWidth, &TForm1::CSpinEditCanvasWidthChange},
        {CSpinEditCanvasHeight, &TForm1::CSpinEditCanvasHeightChange},
        {CSpinEditCellWidth, &TForm1::CSpinEditCellWidthChange},
        {CSpinEditCellHeight, &TForm1::CSpinEditCellHeightChange}};
    for (const auto& entry : spins) {
        QSpinBox* spin = entry.first;
        on(spin, &QSpinBox::valueChanged, entry.second);
        QLineEdit* text = SpinText(spin);
        // textEdited fires only on the user's typing. An emptied or all-blank text sets the value
        // to 0, writes "0" and selects it. For example, deleting "40" leaves a selected "0", and
        // typing 5 then gives "5".
        connect(text, &QLineEdit::textEdited, spin, [spin, text](const QString& typed) {
            if (!typed.trimmed().isEmpty())
                return;
            spin->setValue(0);
            text->setText(QStringLiteral("0"));
            text->selectAll();
        });
    }

    // Each grid signal reaches its handler through Guard. The lambdas copy the cell and modifier
    // arguments by value.
    connect(StringGrid1, &CharGrid::SelectCell, this,
            [this](int col, int row) { Guard([=, this] { StringGrid1SelectCell(col, row); }); });
    connect(StringGrid1, &CharGrid::MouseMoved, this,
            [this](QPoint point) { Guard([=, this] { StringGrid1MouseMove(point); }); });
    connect(StringGrid1, &CharGrid::CellPressed, this,
            [this](tg::CellPos cell, Qt::KeyboardModifiers keys) {
                Guard([=, this] { StringGrid1MouseDown(cell, keys); });
            });
    connect(StringGrid1, &CharGrid::CellDragged, this,
            [this](tg::CellPos cell, Qt::KeyboardModifiers keys) {
                Guard([=, this] { StringGrid1MouseDrag(cell, keys); });
            });
    connect(StringGrid1, &CharGrid::CellReleased, this,
            [this](tg::CellPos cell, Qt::KeyboardModifiers keys) {
                Guard([=, this] { StringGrid1MouseUp(cell, keys); });
            });
    // The hook reports whether the editor used the key. If StringGrid1KeyDown does not return,
    // `used` stays false.
    StringGrid1->KeyHook = [this](QKeyEvent* event) {
        bool used = false;
        Guard([&] { used = StringGrid1KeyDown(event); });
        return used;
    };

    // Creates a QAction owned by the given widget, with the given shortcuts and the given shortcut
    // context.
    const auto action = [](const char* name, QWidget* owner, Qt::ShortcutContext context,
                           const QList<QKeySequence>& keys) {
        auto* item = new QAction(owner);
        item->setObjectName(QLatin1String(name));
        item->setShortcuts(keys);
        item->setShortcutContext(context);
        owner->addAction(item);
        return item;
    };
    // Undo and redo work anywhere on the Editor page. Copy, cut and paste are WidgetShortcut
    // actions on the grid, so they fire only while the grid has focus and leave those keys to the
    // page's line edits.
    EditorUndo = action("EditorUndo", TabSheetEditor, Qt::WidgetWithChildrenShortcut,
                        {QKeySequence(Qt::CTRL | Qt::Key_Z)});
    EditorRedo = action(
        "EditorRedo", TabSheetEditor, Qt::WidgetWithChildrenShortcut,
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    EditorCopy =
        action("EditorCopy", StringGrid1, Qt::WidgetShortcut, {QKeySequence(Qt::CTRL | Qt::Key_C)});
    EditorCut =
        action("EditorCut", StringGrid1, Qt::WidgetShortcut, {QKeySequence(Qt::CTRL | Qt::Key_X)});
    EditorPaste = action("EditorPaste", StringGrid1, Qt::WidgetShortcut,
                         {QKeySequence(Qt::CTRL | Qt::Key_V)});
    on(EditorUndo, &QAction::triggered, &TForm1::EditorUndoClick);
    on(EditorRedo, &QAction::triggered, &TForm1::EditorRedoClick);
    on(EditorCopy, &QAction::triggered, &TForm1::EditorCopyClick);
    on(EditorCut, &QAction::triggered, &TForm1::EditorCutClick);
    on(EditorPaste, &QAction::triggered, &TForm1::EditorPasteClick);

    // "Send to Editor" at the end of the Edit menu.
    MSendToEditor = new QAction(QStringLiteral("Send to Editor"), this);
    MSendToEditor->setObjectName(QStringLiteral("MSendToEditor"));
    MSendToEditor->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
    MSendToEditor->setToolTip(
        QStringLiteral("Sent to the Editor as text: the colours stay on their page"));
    // The action is placed after a separator at the end of the Edit menu.
    MEdit->addSeparator();
    MEdit->addAction(MSendToEditor);
    on(MSendToEditor, &QAction::triggered, &TForm1::MSendToEditorClick);
    // The action is disabled while the Editor page is shown. The lambda is called once here so
    // that the first page shown sets its state.
    const auto pageShown = [this] {
        MSendToEditor->setEnabled(PageControl2->currentWidget() != TabSheetEditor);
    };
    connect(PageControl2, &QTabWidget::currentChanged, this, pageShown);
    pageShown();

    // The prompt before a changed drawing is thrown away.
    FormDiscard = new QMessageBox(this);
    FormDiscard->setObjectName(QStringLiteral("FormDiscard"));
    FormDiscard->setWindowTitle(QStringLiteral("Unsaved drawing"));
    FormDiscard->setIcon(QMessageBox::Question);
    FormDiscard->setText(QStringLiteral("The drawing has changed. Save it first?"));
    FormDiscard->setStandardButtons(QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    FormDiscard->setDefaultButton(QMessageBox::Save);
    // The label is renamed only when a child with that internal name is found.
    if (auto* label = FormDiscard->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
        label->setObjectName(QStringLiteral("LabelDiscard"));
    FormDiscard->button(QMessageBox::Save)->setObjectName(QStringLiteral("ButtonDiscardSave"));
    FormDiscard->button(QMessageBox::Save)->setText(QStringLiteral("Save"));
    FormDiscard->button(QMessageBox::Discard)
        ->setObjectName(QStringLiteral("ButtonDiscardDiscard"));
    FormDiscard->button(QMessageBox::Discard)->setText(QStringLiteral("Discard"));
    FormDiscard->button(QMessageBox::Cancel)->setObjectName(QStringLiteral("ButtonDiscardCancel"));
    FormDiscard->button(QMessageBox::Cancel)->setText(QStringLiteral("Cancel"));

    // The keyboard follows the panel's size once it has taken it, so the
    // block stays centred.
    new ResizeWatcher(PanelKeyboard, [this] { Guard([this] { LayoutKeyboard(); }); });

    // Like the platform's open dialog, it takes a typed name of a file that
    // does not exist; opening it then fails with the usual message.
    OpenDialog1->setFileMode(QFileDialog::AnyFile);
    // SaveDialog2 replaces an existing file without asking first.
    SaveDialog2->setOption(QFileDialog::DontConfirmOverwrite, true);
}

// ---- Grid and tools ----

void TForm1::ShowToolState() {
    // Brings the widgets into line with Tools.State: the caret, the selection, a picked character,
    // a pending note, the checked tool and DrawMode, then repaints the grid.
    tg::ToolState& state = Tools.State;
    StringGrid1->ShowCell(state.Caret);
    StringGrid1->SetSelection(state.Selection, state.Floating);
    if (state.Picked) {
        // The flag is cleared, so each pick updates the keyboard only once.
        state.Picked = false;
        DrawChar = state.Options.DrawChar;
        // The key of the picked character, on whichever page has it.
        QToolButton* key = nullptr;
        // The code page's keys are searched first. Within one set of keys a later match replaces
        // an earlier one, and the search of the further pages stops at the first page that has a
        // match.
        for (QToolButton* button : KeyButtons)
            if (button->property("KeyText").toString() == DrawChar)
                key = button;
        for (int page = 0; key == nullptr && page < PageKeys.size(); ++page)
            for (QToolButton* button : PageKeys[page])
                if (button->property("KeyText").toString() == DrawChar)
                    key = button;
        // When a key is found, its page is shown and the key is checked. In an exclusive group a
        // checked button cannot be unchecked, so exclusivity is switched off to leave no key
        // checked.
        if (key != nullptr) {
            KeyPageClick(KeyButtons.contains(key) ? 0 : int(key->property("KeyPage").toInt()));
            key->setChecked(true);
        } else if (QAbstractButton* checked = KeyGroup->checkedButton()) {
            KeyGroup->setExclusive(false);
            checked->setChecked(false);
            KeyGroup->setExclusive(true);
        }
    }
    // The note is shown in the current language and then cleared, so it appears once.
    if (!state.Note.isEmpty()) {
        StatusBar1->showMessage(LanguageText(state.NoteKey, state.Note));
        state.Note.clear();
        state.NoteKey.clear();
    }
    // QList::value returns nullptr for an index outside the list, so an unknown tool checks
    // nothing.
    if (QToolButton* button = ToolButtons.value(Tools.Current()))
        button->setChecked(true);
    // DrawMode is false only while the eraser tool is current. This overrides whatever
    // SpeedButtonDrawClick or SpeedButtonEraseClick last set.
    DrawMode = Tools.Current() != tg::ToolIndex("SpeedButtonErase");
    StringGrid1->Refresh();
}

void TForm1::ToolButtonClick(int index) {
    Tools.Choose(index);
    ShowToolState();
}

// `from` is the grid's current cell, read before the grid moves its caret to (col, row).
void TForm1::StringGrid1SelectCell(int col, int row) {
    CellText = DrawMode ? DrawChar : QStringLiteral(" ");
    const tg::CellPos from{StringGrid1->currentColumn(), StringGrid1->currentRow()};
    Tools.CaretMoved(from, {col, row});
    StringGrid1->SetSelection(Tools.State.Selection, Tools.State.Floating);
}

void TForm1::StringGrid1MouseDown(tg::CellPos cell, Qt::KeyboardModifiers modifiers) {
    // Only Shift and Ctrl reach the tools, each as a flag.
    Tools.Press({cell, bool(modifiers & Qt::ShiftModifier), bool(modifiers & Qt::ControlModifier)});
    ShowToolState();
}

void TForm1::StringGrid1MouseDrag(tg::CellPos cell, Qt::KeyboardModifiers modifiers) {
    Tools.Move({cell, bool(modifiers & Qt::ShiftModifier), bool(modifiers & Qt::ControlModifier)});
    ShowToolState();
}

void TForm1::StringGrid1MouseUp(tg::CellPos cell, Qt::KeyboardModifiers modifiers) {
    Tools.Release(
        {cell, bool(modifiers & Qt::ShiftModifier), bool(modifiers & Qt::ControlModifier)});
    ShowToolState();
}

// Returns true when the key was used. False leaves the key to the grid.
bool TForm1::StringGrid1KeyDown(QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const bool command = modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // Escape cancels the tool whatever modifiers are held.
    if (event->key() == Qt::Key_Escape) {
        Tools.Cancel();
        ShowToolState();
        return true;
    }
    std::optional<tg::ToolKey> key;
    switch (event->key()) {
    case Qt::Key_Left:
        key = tg::ToolKey::Left;
        break;
    case Qt::Key_Right:
        key = tg::ToolKey::Right;
        break;
    case Qt::Key_Up:
        key = tg::ToolKey::Up;
        break;
    case Qt::Key_Down:
        key = tg::ToolKey::Down;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        key = tg::ToolKey::Enter;
        break;
    case Qt::Key_Backspace:
        key = tg::ToolKey::Backspace;
        break;
    case Qt::Key_Delete:
        key = tg::ToolKey::Delete;
        break;
    default:
        break;
    }
    // A navigation key with Ctrl, Alt or Meta held is not passed to the tools. It then fails the
    // `command` test below, so, for example, Ctrl+Left returns false.
    if (key && !command) {
        const bool used = Tools.Key(*key);
        if (used)
            ShowToolState();
        return used;
    }
    const QString text = event->text();
    // Control characters such as Tab fail the isPrint test and go back to the grid.
    if (command || text.isEmpty() || !text[0].isPrint())
        return false;
    // The tool gets the text first. Only text that the tool does not use can choose a tool.
    if (Tools.Key(tg::ToolKey::Text, text)) {
        ShowToolState();
        return true;
    }
    // A tool's key chooses it.
    const int tool = text.size() == 1 ? tg::EditorTools::ToolForKey(text[0]) : -1;
    if (tool < 0)
        return false;
    ToolButtonClick(tool);
    return true;
}

// Shows the column and row under the pointer and keeps them in GridCol and GridRow.
void TForm1::StringGrid1MouseMove(QPoint point) {
    const tg::CellPos cell = StringGrid1->CellAt(point);
    GridCol = cell.Col;
    GridRow = cell.Row;
    LabelPosCol->setText(QString::number(GridCol));
    LabelPosRow->setText(QString::number(GridRow));
}

// This sets DrawMode only until the next ShowToolState, which sets DrawMode again from the current
// tool.
void TForm1::SpeedButtonDrawClick() {
    DrawMode = true;
}

void TForm1::SpeedButtonEraseClick() {
    DrawMode = false;
}

// The drawing is cleared only if AskToDiscard agrees.
void TForm1::ButtonEditorClearClick() {
    Tools.Finish();
    if (!AskToDiscard())
        return;
    Editor.Clear();
    ShowToolState();
    StringGrid1->setFocus();
}

// The spin value goes through tg::CappedCanvasSize before it becomes the grid's column count.
void TForm1::CSpinEditCanvasWidthChange() {
    CanvasWidth = tg::CappedCanvasSize(CSpinEditCanvasWidth->value());
    StringGrid1->setColumnCount(CanvasWidth);
}

void TForm1::CSpinEditCanvasHeightChange() {
    CanvasHeight = tg::CappedCanvasSize(CSpinEditCanvasHeight->value());
    StringGrid1->setRowCount(CanvasHeight);
}

void TForm1::CSpinEditCellWidthChange() {
    CellWidth = CSpinEditCellWidth->value();
    StringGrid1->setDefaultColumnWidth(CellWidth);
}

void TForm1::CSpinEditCellHeightChange() {
    CellHeight = CSpinEditCellHeight->value();
    StringGrid1->setDefaultRowHeight(CellHeight);
}

// When the undo step changes the session's file name, for example when undoing a load,
// EditorFileName follows it. The save dialog then offers that name.
void TForm1::EditorUndoClick() {
    const QString name = Editor.FileName();
    if (Tools.Undo() && Editor.FileName() != name)
        EditorFileName = Editor.FileName();
    ShowToolState();
}

void TForm1::EditorRedoClick() {
    const QString name = Editor.FileName();
    if (Tools.Redo() && Editor.FileName() != name)
        EditorFileName = Editor.FileName();
    ShowToolState();
}

void TForm1::EditorCopyClick() {
    // The selection's rows, or the whole canvas when nothing is selected.
    const std::optional<QString> text = Tools.Copy(false);
    QGuiApplication::clipboard()->setText(text ? *text : Editor.CopyText());
    ShowToolState();
}

// When Tools.Copy returns no text, the clipboard is left as it was.
void TForm1::EditorCutClick() {
    if (const std::optional<QString> text = Tools.Copy(true))
        QGuiApplication::clipboard()->setText(*text);
    ShowToolState();
}

// An empty clipboard leaves the drawing untouched.
void TForm1::EditorPasteClick() {
    const QString text = QGuiApplication::clipboard()->text();
    if (text.isEmpty())
        return;
    Tools.Paste(text);
    ShowToolState();
}

// ---- Keyboard ----

void TForm1::BuildKeyboard() {
    // Builds KeyCount code-page keys for the codes starting at 32, then one row of page buttons
    // and the hidden keys of each further page.
    KeyGroup = new QButtonGroup(PanelKeyboard);
    KeyGroup->setExclusive(true);
    const auto makeKey = [this](const QString& name, const QString& character, int page) {
        auto* button = new QToolButton(PanelKeyboard);
        button->setObjectName(name);
        // A lone "&" would be read as a mnemonic marker and show nothing.
        button->setText(character == QLatin1String("&") ? QStringLiteral("&&") : character);
        button->setProperty("KeyText", character);
        button->setProperty("KeyPage", page);
        // LayoutKeyboard takes 22 pixels as a key's size when it works out how many keys fit.
        button->setFixedSize(22, 22);
        button->setCheckable(true);
        // Keys take no focus, so clicking one leaves the focus on the grid.
        button->setFocusPolicy(Qt::NoFocus);
        // Every key starts at the panel's corner. LayoutKeyboard places it.
        button->move(0, 0);
        KeyGroup->addButton(button);
        connect(button, &QToolButton::clicked, this,
                [this, button] { Guard([this, button] { KeyButtonClick(button); }); });
        return button;
    };
    for (int i = 0; i < KeyCount; ++i)
        KeyButtons.append(makeKey(QStringLiteral("sbKey%1").arg(i),
                                  QString(tg::CodePageChar(static_cast<unsigned char>(i + 32))),
                                  0));
    // Key 3 holds code 3 + 32. The checked key, DrawChar and the tools' draw character therefore
    // start out as the same character.
    KeyButtons[3]->setChecked(true);
    DrawChar = QString(tg::CodePageChar(3 + 32));
    Tools.State.Options.DrawChar = DrawChar;

    // The further pages: their keys are hidden until their page is shown.
    auto* pages = new QHBoxLayout(PanelKeyPages);
    pages->setContentsMargins(4, 2, 4, 0);
    pages->setSpacing(2);
    KeyPageGroup = new QButtonGroup(PanelKeyPages);
    KeyPageGroup->setExclusive(true);
    const auto pageButton = [&](const QString& name, const QString& caption, int page) {
        auto* button = new QToolButton(PanelKeyPages);
        button->setObjectName(name);
        button->setText(caption);
        button->setCheckable(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setAutoRaise(true);
        pages->addWidget(button);
        KeyPageGroup->addButton(button, page);
        connect(button, &QToolButton::clicked, this,
                [this, page] { Guard([this, page] { KeyPageClick(page); }); });
        return button;
    };
    // The Symbols button has id 0. Further page p has id p + 1, which matches PageKeys[p], so a
    // page id indexes the page buttons and, less one, PageKeys.
    pageButton(QStringLiteral("KeyPageSymbols"), QStringLiteral("Symbols"), 0)->setChecked(true);
    const std::vector<tg::KeyPage>& extra = tg::KeyPages();
    for (std::size_t p = 0; p < extra.size(); ++p) {
        const int page = static_cast<int>(p) + 1;
        pageButton(QString::fromLatin1(extra[p].ObjectName), QString::fromUtf8(extra[p].Caption),
                   page);
        QList<QToolButton*> keys;
        for (std::size_t i = 0; i < extra[p].Keys.size(); ++i) {
            const char32_t c = extra[p].Keys[i];
            QToolButton* key = makeKey(QStringLiteral("sbPage%1Key%2").arg(page).arg(i),
                                       QString::fromUcs4(&c, 1), page);
            key->hide();
            keys.append(key);
        }
        PageKeys.append(keys);
    }
    pages->addStretch(1);
}

// Valid pages run from 0, the code page, to PageKeys.size() inclusive. Only the chosen page's keys
// are made visible, and the keyboard is then laid out again.
void TForm1::KeyPageClick(int page) {
    if (page < 0 || page > PageKeys.size())
        return;
    KeyPage = page;
    if (QAbstractButton* button = KeyPageGroup->button(page))
        button->setChecked(true);
    for (QToolButton* key : KeyButtons)
        key->setVisible(page == 0);
    for (int p = 0; p < PageKeys.size(); ++p)
        for (QToolButton* key : PageKeys[p])
            key->setVisible(p + 1 == page);
    LayoutKeyboard();
}

// Places the keys of the shown page in a block centred on the panel. It also gives each placed key
// the rendering font and colour, so the keys look like the art.
void TForm1::LayoutKeyboard() {
    const QFont font = tg::RenderingPixelFont(RenderingFont());
    const QColor color = RenderingColor();
    const int panelWidth = PanelKeyboard->width();
    const int panelHeight = PanelKeyboard->height();
    // The code page's keys: 6 rows of KeyColumns. A further page: as many
    // columns as the panel holds (KeyColumns at most) and as many rows as its
    // keys need, as long as they fit the panel's height; centred the same way.
    const QList<QToolButton*>& keys = KeyPage == 0 ? KeyButtons : PageKeys[KeyPage - 1];
    int columns = KeyColumns;
    int rows = 6;
    // Take a further page of 50 keys on a 200×88 panel, with KeyColumns at least 9. The panel
    // holds 9 columns, and 4 rows fit its height. 50 keys in 9 columns need 6 rows, which is more
    // than 4, so columns becomes ceil(50/4) = 13 and rows becomes ceil(50/13) = 4.
    if (KeyPage > 0) {
        const int count = int(keys.size());
        columns = std::clamp(panelWidth / 22, 1, KeyColumns);
        const int fit = std::max(1, panelHeight / 22);
        if ((count + columns - 1) / columns > fit)
            columns = (count + fit - 1) / fit;
        rows = (count + columns - 1) / columns;
    }
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const int index = r * columns + c;
            // Only the last row can be partly filled, so indices past the end are skipped.
            if (index >= keys.size())
                continue;
            QToolButton* button = keys[index];
            const int w = button->width();
            const int h = button->height();
            button->move((panelWidth - columns * w) / 2 + c * w,
                         (panelHeight - rows * h) / 2 + r * h);
            button->setFont(font);
            SetTextColor(*button, QPalette::ButtonText, color);
        }
}

// The clicked key's character becomes both the window's draw character and the tools' draw
// character.
void TForm1::KeyButtonClick(QToolButton* sender) {
    sender->setChecked(true);
    DrawChar = sender->property("KeyText").toString();
    Tools.State.Options.DrawChar = DrawChar;
}

// ---- Files ----

bool TForm1::AskToDiscard() {
    Tools.Finish();
    if (!Editor.Modified())
        return true;
    const int answer = ExecModal(*FormDiscard);
    if (answer == QMessageBox::Discard)
        return true;
    if (answer == QMessageBox::Save)
        return SaveEditorFile(false);
    return false;
}

void TForm1::ButtonEditorLoadClick() {
    if (!AskToDiscard())
        return;
    OpenDialog1->setDirectory(tg::SavesFolder(BaseFolder));
    if (ExecModal(*OpenDialog1) != QDialog::Accepted)
        return;
    const QString path = OpenDialog1->selectedFiles().value(0);
    if (path.isEmpty())
        return;
    // The %1 in the language text is filled with tg::MaxEditorFileSize. The %s is filled in by
    // tg::FormatMessage when the message is thrown.
    const QString tooLarge =
        LanguageText(QStringLiteral("EditorTooLarge"),
                     QStringLiteral("File %s is too large to load (more than %1 bytes)"))
            .arg(tg::MaxEditorFileSize);
    const QFileInfo info(path);
    // A pipe or a device would hold the window until it ends.
    if (info.exists() && !info.isFile())
        throw tg::AppError(tg::FormatMessage(
            LanguageText(QStringLiteral("EditorNotAFile"),
                         QStringLiteral("Cannot open file %s: it is not a regular file")),
            NativePath(path)));
    // A file already larger than the cap is rejected before it is opened.
    if (info.isFile() && info.size() > tg::MaxEditorFileSize)
        throw tg::AppError(tg::FormatMessage(tooLarge, NativePath(path)));
    EditorFileName = info.fileName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw tg::AppError(
            tg::FormatMessage(QStringLiteral("Cannot open file %s"), NativePath(path)));
    QByteArray bytes;
    // Reading one byte past the expected size, and then on up to the cap plus one, catches a file
    // that has grown since it was checked. For example, with a cap of 1000 and a reported size of
    // 400, at most 401 bytes are read first, then at most 600 more, and a total of 1001 is
    // rejected.
    if (info.isFile())
        bytes = file.read(std::min<qint64>(info.size(), tg::MaxEditorFileSize) + 1);
    if (file.error() == QFileDevice::NoError && !file.atEnd())
        bytes += file.read(tg::MaxEditorFileSize + 1 - bytes.size());
    if (file.error() != QFileDevice::NoError)
        throw tg::AppError(
            tg::FormatMessage(QStringLiteral("Cannot open file %s"), NativePath(path)));
    if (bytes.size() > tg::MaxEditorFileSize)
        throw tg::AppError(tg::FormatMessage(tooLarge, NativePath(path)));
    const tg::EditorText text = tg::ReadEditorFile(bytes);
    // The raw bytes are released once they have been decoded.
    bytes.clear();
    OutputLines = text.Lines;
    // Clearing and loading are one step for undo, which also gives the
    // earlier file name back.
    Editor.Load(OutputLines, EditorFileName, text.Format);
    ShowToolState();
    StringGrid1->setFocus();
}

// Returns true only when the file was written. If WriteFileAtomic throws, MarkSaved is not reached
// and the drawing stays modified.
bool TForm1::SaveEditorFile(bool trimmed) {
    Tools.Finish();
    SaveDialog2->setDirectory(tg::SavesFolder(BaseFolder));
    SaveDialog2->selectFile(EditorFileName.isEmpty() ? QStringLiteral("ascii.txt")
                                                     : EditorFileName);
    if (ExecModal(*SaveDialog2) != QDialog::Accepted)
        return false;
    const QString path = SaveDialog2->selectedFiles().value(0);
    if (path.isEmpty())
        return false;
    // OutputLines holds the rows in the form they were saved, trimmed or whole.
    OutputLines = trimmed ? Editor.TrimmedRows() : Editor.Rows();
    tg::WriteFileAtomic(path, Editor.SaveText(trimmed));
    Editor.MarkSaved();
    return true;
}

void TForm1::ButtonEditorSaveClick() {
    SaveEditorFile(false);
}

void TForm1::ButtonEditorSaveTrimmedClick() {
    SaveEditorFile(true);
}

// ---- Art sent from the other pages ----

void TForm1::MSendToEditorClick() {
    QWidget* page = PageControl2->currentWidget();
    if (page != TabSheetImage && page != TabSheetText)
        return;
    const QStringList rows = page == TabSheetImage ? ArtLines : Banner.Rows;
    if (!AskToDiscard())
        return;
    // The canvas grows where the rows need more room.
    int width = 0;
    // Width is counted in cells as tg::SplitCells splits them, not in QString units.
    for (const QString& row : rows)
        width = std::max(width, int(tg::SplitCells(row).size()));
    // Both sizes stop at tg::MaxCanvasSize. The canvas only grows: a smaller need leaves its size
    // unchanged. Setting a spin box's value runs its handler, which resizes the grid.
    const int height = int(std::min<qsizetype>(rows.size(), tg::MaxCanvasSize));
    if (width > StringGrid1->columnCount())
        CSpinEditCanvasWidth->setValue(std::min(width, tg::MaxCanvasSize));
    if (height > StringGrid1->rowCount())
        CSpinEditCanvasHeight->setValue(height);
    Editor.Place(rows, {0, 0});
    PageControl2->setCurrentWidget(TabSheetEditor);
    // The note about colours appears only the first time art is sent after ColourNoteShown was
    // last false.
    if (!ColourNoteShown) {
        ColourNoteShown = true;
        StatusBar1->showMessage(MSendToEditor->toolTip());
    }
    ShowToolState();
}
