/*
 * Builds and wires the program's main window: a menu, a tab widget with Image, a hidden RTF, Text
 * and Editor pages, the file, colour and font dialogs, and a drop target. The constructor sets the
 * global Form1 pointer, then runs BuildLayout (menu, pages, dialogs), connects every signal, and
 * finally calls FormCreate. FormCreate reads the settings, applies the language and fills the
 * controls with their starting values. Nearly every handler runs through Guard, via the on()
 * helper in ConnectHandlers or a lambda. showEvent and closeEvent each do their one-time work
 * once, tracked by the Shown and Closed flags. The keyboard's widgets must exist before
 * ApplyLanguage names them, and the pages' widgets must exist before ConnectHandlers connects to
 * them.
 */
#include "app/TForm1.h"

#include "app/ArtScrollView.h"
#include "app/CharGrid.h"
#include "app/ColorSwatch.h"
#include "app/DialogSeam.h"
#include "app/FileDropTarget.h"
#include "app/FontDialog.h"
#include "app/FormAbout.h"
#include "app/FormLanguage.h"
#include "app/OneCharacterBox.h"
#include "app/PictureFormats.h"
#include "app/PicturePreview.h"
#include "app/RowsDocumentLayout.h"
#include "app/ScreenPlacement.h"
#include "common/AppFolders.h"
#include "common/Product.h"
#include "convert/Adjust.h"
#include "convert/Picture.h"
#include "convert/Symbols.h"
#include "output/OutputTypes.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextDocumentLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <climits>
#include <functional>

// The one live main window, reachable from anywhere. The constructor sets it, and the destructor
// clears it only while it still points at that same window.
TForm1* Form1 = nullptr;

namespace {

// Sets the object's name and hands back the same pointer with its static type unchanged, so a
// widget can be created, named and stored in a typed member in one expression.
template <typename T> T* Named(T* object, const char* name) {
    object->setObjectName(QLatin1String(name));
    return object;
}

// A plain QFrame. Only when bevel is true does it get the raised panel border; otherwise it keeps
// QFrame's default style and draws no frame.
QWidget* Panel(QWidget* parent, const char* name, bool bevel) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(QLatin1String(name));
    if (bevel)
        panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    return panel;
}

// The options panel's size: its controls reach down to OptionsHeight.
constexpr int OptionsWidth = 233, OptionsHeight = 518;

// Runs a function whenever the watched object receives events of a type.
// Runs a function whenever the watched object receives events of a type;
// a consuming watcher keeps the event from the object.
class EventWatcher : public QObject {
public:
    // The watcher is parented to the watched object, so Qt deletes it with that object; callers
    // can create it with new and never keep the pointer.
    EventWatcher(QObject* watched, QEvent::Type type, std::function<void()> run,
                 bool consume = false)
        : QObject(watched), Type(type), Run(std::move(run)), Consume(consume) {
        watched->installEventFilter(this);
    }

protected:
    // Run fires before the watched object sees the event. A non-consuming watcher then defers to
    // the base filter, which lets the event through; a consuming one returns true, so the object
    // never receives it.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == Type) {
            Run();
            if (Consume)
                return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // Only events of this exact type trigger Run; all other events pass through untouched.
    QEvent::Type Type;
    std::function<void()> Run;
    bool Consume;
};

// The range is set before the value because a new QSlider's range is 0 to 99. Setting a position
// of -50 first would clamp it to 0, and the later range change would leave it there.
QSlider* TrackBar(QWidget* parent, const char* name, int min, int max, int position) {
    auto* slider = Named(new QSlider(Qt::Horizontal, parent), name);
    slider->setRange(min, max);
    slider->setValue(position);
    slider->setTickPosition(QSlider::NoTicks);
    return slider;
}

// An edit of any text.
QLineEdit* Edit(QWidget* parent, const char* name, const QString& text) {
    // The text is set after construction, so the caller chooses the object name through Named like
    // every other widget.
    auto* edit = Named(new QLineEdit(parent), name);
    edit->setText(text);
    return edit;
}

// A new QSpinBox only accepts 0 to 99, so a canvas width of 100 would be clamped to 99. Opening
// the range to the full int span keeps any value set later exactly as given.
QSpinBox* SpinEdit(QWidget* parent, const char* name, int value) {
    auto* spin = Named(new QSpinBox(parent), name);
    spin->setRange(INT_MIN, INT_MAX);
    spin->setValue(value);
    return spin;
}

// A preview of the picture under the cursor beside the file list.
void AddPicturePreview(QFileDialog* dialog) {
    // Only Qt's own dialog, with its grid layout, gets a preview; with any other layout the dialog
    // is left as it is.
    auto* grid = qobject_cast<QGridLayout*>(dialog->layout());
    if (grid == nullptr)
        return;
    auto* preview = Named(new PicturePreview(dialog), "Preview");
    // The preview goes in a new column to the right of every existing one, spanning two rows from
    // row 1.
    grid->addWidget(preview, 1, grid->columnCount(), 2, 1);
    // currentChanged passes the full path of the entry the cursor is on, which Show takes
    // directly.
    QObject::connect(dialog, &QFileDialog::currentChanged, preview, &PicturePreview::Show);
    // Closing the dialog empties the preview, so reopening it does not show the last picture
    // before any file is picked.
    QObject::connect(dialog, &QDialog::finished, preview, [preview] { preview->Show(QString()); });
    // A typed name shows its picture, or none: never the one chosen before.
    if (auto* nameBox = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        QObject::connect(
            nameBox, &QLineEdit::textChanged, preview, [dialog, preview](const QString& name) {
                // A typed name is relative to the folder shown, so it is joined to that folder. An
                // empty box shows nothing rather than the folder itself.
                preview->Show(name.isEmpty() ? QString() : dialog->directory().filePath(name));
            });
}

// Large enough for the folder path and a name, size, type and date column
// in full; the name column takes what is left.
void SizeFileDialog(QFileDialog* dialog) {
    // The list is looked up by the object name Qt's own dialog gives it. If it is not found, the
    // dialog is only resized.
    dialog->resize(980, 600);
    if (auto* list = dialog->findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = list->header();
        // With the last section not stretching, the date column keeps its content width and column
        // 0 (the name) alone absorbs the spare width.
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
}

} // namespace

// The given folder is stored with native separators and a trailing separator, so file names can be
// appended directly; for example, "C:/app" becomes "C:\app\" on Windows. An empty argument leaves
// the choice to FormCreate.
TForm1::TForm1(const QString& baseFolder, QWidget* parent) : QMainWindow(parent) {
    Form1 = this;
    setObjectName(QStringLiteral("Form1"));
    if (!baseFolder.isEmpty()) {
        BaseFolder = QDir::toNativeSeparators(baseFolder);
        if (!BaseFolder.endsWith(QDir::separator()))
            BaseFolder += QDir::separator();
    }
    // The Image page's Undo and Redo walk the session's history.
    Session.KeepHistory(true);
    BuildLayout();
    // A 1×1 image rather than a null one until something replaces it.
    BannerBitmap = QImage(1, 1, QImage::Format_RGB888);
    // Connections come after BuildLayout because every sender they name is created there.
    // FormCreate runs last, through Guard like the handlers.
    ConnectHandlers();
    ConnectEditor();
    Guard([this] { FormCreate(); });
}

// Another window may already have taken the global, in which case it is left alone.
TForm1::~TForm1() {
    if (Form1 == this)
        Form1 = nullptr;
}

void TForm1::BuildLayout() {
    setWindowTitle(tg::Product::Caption);
    // The starting size. RestoreWindowState later replaces it with a stored place that is still on
    // a screen, or centres the window.
    resize(883, 672);
    BuildMenu();
    StatusBar1 = Named(new QStatusBar(this), "StatusBar1");
    // A fixed 19-pixel status bar, whatever its contents or font.
    StatusBar1->setFixedHeight(19);
    setStatusBar(StatusBar1);

    PageControl2 = Named(new QTabWidget(this), "PageControl2");
    setCentralWidget(PageControl2);
    TabSheetImage = Named(new QWidget, "TabSheetImage");
    TabSheetRTF = Named(new QWidget, "TabSheetRTF");
    TabSheetText = Named(new QWidget, "TabSheetText");
    TabSheetEditor = Named(new QWidget, "TabSheetEditor");
    PageControl2->addTab(TabSheetImage, QStringLiteral("Image"));
    PageControl2->addTab(TabSheetRTF, QStringLiteral("RTF"));
    PageControl2->addTab(TabSheetText, QStringLiteral("Text"));
    PageControl2->addTab(TabSheetEditor, QStringLiteral("Editor"));
    // The RTF tab keeps index 1 while hidden, so the Text and Editor pages stay at indices 2 and
    // 3, which the stored WindowPage relies on.
    PageControl2->setTabVisible(1, false);

    RichEdit1 = Named(new QTextEdit(TabSheetRTF), "RichEdit1");
    RichEdit1->setLineWrapMode(QTextEdit::NoWrap);
    // The buffer is never shown: a plain layout lays out only what would be
    // displayed, so refilling it at every render costs next to nothing.
    RichEdit1->document()->setDocumentLayout(new QPlainTextDocumentLayout(RichEdit1->document()));
    // A font for building only; FormCreate replaces it with the rendering font and colour.
    RichEdit1->setFont(QFont(QStringLiteral("Microsoft Sans Serif"), 8));
    auto* rtfLayout = new QVBoxLayout(TabSheetRTF);
    rtfLayout->setContentsMargins(0, 0, 0, 0);
    rtfLayout->addWidget(RichEdit1);

    BuildImagePage();
    BuildTextPage();
    BuildEditorPage();
    BuildDialogs();
    // The pages' layouts set no minimum on the window: it shrinks to any
    // size, and what no longer fits is clipped.
    layout()->setSizeConstraint(QLayout::SetNoConstraint);
}

void TForm1::BuildMenu() {
    MainMenu1 = Named(new QMenuBar(this), "MainMenu1");
    setMenuBar(MainMenu1);
    // Adds a named action to the menu. The default empty key sequence leaves an item with no
    // shortcut.
    const auto item = [this](QMenu* menu, const char* name, const QString& caption,
                             const QKeySequence& shortcut = {}) {
        auto* action = Named(menu->addAction(caption), name);
        action->setShortcut(shortcut);
        return action;
    };
    MFile = Named(MainMenu1->addMenu(QStringLiteral("File")), "MFile");
    MOpen = item(MFile, "MOpen", QStringLiteral("Open..."), QKeySequence(Qt::CTRL | Qt::Key_O));
    MSave = item(MFile, "MSave", QStringLiteral("Save..."), QKeySequence(Qt::CTRL | Qt::Key_S));
    MRecent = Named(MFile->addMenu(QStringLiteral("Recent Pictures")), "MRecent");
    // The submenu's own action gets a separate name, so the menu and the action that opens it can
    // each be found by name.
    MRecent->menuAction()->setObjectName(QStringLiteral("MRecentAction"));
    MFile->addSeparator();
    MPrint = item(MFile, "MPrint", QStringLiteral("Print"), QKeySequence(Qt::CTRL | Qt::Key_P));
    MExport =
        item(MFile, "MExport", QStringLiteral("Export..."), QKeySequence(Qt::CTRL | Qt::Key_E));
    // The separator before Exit is kept as a named member.
    N1 = Named(MFile->addSeparator(), "N1");
    MExit = item(MFile, "MExit", QStringLiteral("Exit"), QKeySequence(Qt::CTRL | Qt::Key_Q));
    // Undo, Redo and Copy act on the page shown. Their keys work on the
    // Image and Text pages (the Editor page has its own, which these call
    // too), so no key is claimed twice.
    MEdit = Named(MainMenu1->addMenu(QStringLiteral("Edit")), "MEdit");
    MUndo = item(MEdit, "MUndo", QStringLiteral("Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    MRedo = item(MEdit, "MRedo", QStringLiteral("Redo"),
                 QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    MEdit->addSeparator();
    MCopy = item(MEdit, "MCopy", QStringLiteral("Copy"), QKeySequence(Qt::CTRL | Qt::Key_C));
    // With this context, a key fires only while focus is inside a widget the action has been added
    // to. ConnectHandlers adds these actions to the Image and Text pages.
    for (QAction* action : {MUndo, MRedo, MCopy})
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    MSettings = Named(MainMenu1->addMenu(QStringLiteral("Settings")), "MSettings");
    MSetFont =
        item(MSettings, "MSetFont", QStringLiteral("Set Font"), QKeySequence(Qt::CTRL | Qt::Key_F));
    MWallpaper = item(MSettings, "MWallpaper", QStringLiteral("Set On Desktop"),
                      QKeySequence(Qt::CTRL | Qt::Key_D));
    MLanguage = Named(MSettings->addMenu(QStringLiteral("Language")), "MLanguage");
    MLanguage->menuAction()->setObjectName(QStringLiteral("MLanguageAction"));
    MLangEnglish = item(MLanguage, "MLangEnglish", QStringLiteral("English"));
    MLangRussian = item(MLanguage, "MLangRussian", QStringLiteral("Russian"));
    MLangArabic = item(MLanguage, "MLangArabic", QStringLiteral("Arabic"));
    MLangFrench = item(MLanguage, "MLangFrench", QStringLiteral("French"));
    MLangSimplifiedChinese =
        item(MLanguage, "MLangSimplifiedChinese", QStringLiteral("Simplified Chinese"));
    // The language items are checkable but no action group ties them together, so checking one
    // leaves the others' check marks as they were.
    for (QAction* lang :
         {MLangEnglish, MLangRussian, MLangArabic, MLangFrench, MLangSimplifiedChinese})
        lang->setCheckable(true);
    MLangEnglish->setChecked(true);
    MHelp = Named(MainMenu1->addMenu(QStringLiteral("Help")), "MHelp");
    // The platform's standard help key, F1 on most desktops.
    MContents = item(MHelp, "MContents", QStringLiteral("Contents"), QKeySequence::HelpContents);
    MAbout = item(MHelp, "MAbout", QStringLiteral("About"));
}

void TForm1::BuildImagePage() {
    auto* page = new QVBoxLayout(TabSheetImage);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    auto* upper = new QHBoxLayout;
    upper->setSpacing(0);
    // The options and result row takes all the height except what the fixed symbols panel below
    // needs.
    page->addLayout(upper, 1);

    PanelOptions = Panel(TabSheetImage, "PanelOptions", true);
    // Its width is fixed before the scroll area takes it: the options are
    // placed (and mirrored right to left) within it before the window shows.
    PanelOptions->setFixedWidth(OptionsWidth);
    // This minimum height is what makes the scroll area scroll: the panel cannot shrink below the
    // bottom of its lowest control.
    PanelOptions->setMinimumHeight(OptionsHeight);
    // Where the page is lower than the panel (a small screen, a large scale
    // factor) the panel scrolls, and every control stays within reach.
    ScrollBoxOptions = Named(new QScrollArea(TabSheetImage), "ScrollBoxOptions");
    ScrollBoxOptions->setFrameShape(QFrame::NoFrame);
    ScrollBoxOptions->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Because the area sizes its widget, the panel fills the area's height whenever the area is
    // taller than the panel's minimum.
    ScrollBoxOptions->setWidgetResizable(true);
    ScrollBoxOptions->setWidget(PanelOptions);
    ScrollBoxOptions->setFixedWidth(OptionsWidth);
    // For example, an area 400 pixels high is below 518, so it widens to 233 plus the scroll bar's
    // hinted width (250 with a 17-pixel bar). At 600 high it returns to 233.
    new EventWatcher(ScrollBoxOptions, QEvent::Resize, [this] {
        // The bar, when it shows, is added beside the panel.
        const bool bar = ScrollBoxOptions->height() < OptionsHeight;
        const int width =
            OptionsWidth + (bar ? ScrollBoxOptions->verticalScrollBar()->sizeHint().width() : 0);
        // The width is set only when it differs. The resize that setFixedWidth causes then
        // computes the same width and stops.
        if (ScrollBoxOptions->width() != width)
            ScrollBoxOptions->setFixedWidth(width);
    });
    upper->addWidget(ScrollBoxOptions);
    // The result view sits inside the ArtScrollView and takes all remaining width.
    ImageASCII = Named(new ImageView(TabSheetImage), "ImageASCII");
    ScrollBoxASCII = Named(new ArtScrollView(ImageASCII, TabSheetImage), "ScrollBoxASCII");
    ScrollBoxASCII->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    upper->addWidget(ScrollBoxASCII, 1);

    // PanelOptions has no layout: its children are placed by fixed coordinates here and in
    // LayOutOptions.
    PanelPreview = Panel(PanelOptions, "PanelPreview", true);
    PanelPreview->setGeometry(8, 8, 217, 161);
    ImageOrg = Named(new ImageView(PanelPreview), "ImageOrg");
    ImageOrg->setGeometry(8, 8, 201, 145);
    ImageOrg->SetFit(true);
    PanelSize = Named(new QLabel(PanelOptions), "PanelSize");
    PanelSize->setGeometry(8, 172, 217, 17);
    PanelSize->setAlignment(Qt::AlignCenter);
    PanelSize->setFrameStyle(QFrame::Panel | QFrame::Raised);
    ButtonOpenImage =
        Named(new QPushButton(QStringLiteral("Open"), PanelOptions), "ButtonOpenImage");
    ButtonSave = Named(new QPushButton(QStringLiteral("Save"), PanelOptions), "ButtonSave");

    PageControl1 = Named(new QTabWidget(PanelOptions), "PageControl1");
    PageControl1->setGeometry(8, 222, 217, 132);
    TabSheetColor = Named(new QWidget, "TabSheetColor");
    TabSheetRotation = Named(new QWidget, "TabSheetRotation");
    PageControl1->addTab(TabSheetColor, QStringLiteral("Color"));
    PageControl1->addTab(TabSheetRotation, QStringLiteral("Rotation"));
    auto* color = new QGridLayout(TabSheetColor);
    color->setContentsMargins(4, 4, 4, 4);
    LabelBrightness = Named(new QLabel(QStringLiteral("Brightness:")), "LabelBrightness");
    LabelContrast = Named(new QLabel(QStringLiteral("Contrast:")), "LabelContrast");
    LabelSaturation = Named(new QLabel(QStringLiteral("Saturation:")), "LabelSaturation");
    TrackBarBrightness =
        TrackBar(TabSheetColor, "TrackBarBrightness", tg::MinBrightness, tg::MaxBrightness, 0);
    TrackBarContrast =
        TrackBar(TabSheetColor, "TrackBarContrast", tg::MinContrast, tg::MaxContrast, 0);
    TrackBarSaturation =
        TrackBar(TabSheetColor, "TrackBarSaturation", tg::MinSaturation, tg::MaxSaturation, 0);
    // Each value label is at least as wide as "-100" in its own font, so its width stays the same
    // as the value moves between 0 and -100.
    const auto valueLabel = [](const char* name) {
        auto* label = Named(new QLabel(QStringLiteral("0")), name);
        label->setAlignment(Qt::AlignVCenter | Qt::AlignTrailing);
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("-100")));
        return label;
    };
    LabelBrightnessValue = valueLabel("LabelBrightnessValue");
    LabelContrastValue = valueLabel("LabelContrastValue");
    LabelSaturationValue = valueLabel("LabelSaturationValue");
    color->addWidget(LabelBrightness, 0, 0);
    color->addWidget(TrackBarBrightness, 0, 1);
    color->addWidget(LabelBrightnessValue, 0, 2);
    color->addWidget(LabelContrast, 1, 0);
    color->addWidget(TrackBarContrast, 1, 1);
    color->addWidget(LabelContrastValue, 1, 2);
    color->addWidget(LabelSaturation, 2, 0);
    color->addWidget(TrackBarSaturation, 2, 1);
    color->addWidget(LabelSaturationValue, 2, 2);
    auto* rotation = new QGridLayout(TabSheetRotation);
    rotation->setContentsMargins(4, 4, 4, 4);
    ButtonFlipH = Named(new QPushButton(QStringLiteral("Flip H")), "ButtonFlipH");
    ButtonFlipV = Named(new QPushButton(QStringLiteral("Flip V")), "ButtonFlipV");
    ButtonRotate90 = Named(new QPushButton(QStringLiteral("90")), "ButtonRotate90");
    Button180 = Named(new QPushButton(QStringLiteral("180")), "Button180");
    ButtonRotate270 = Named(new QPushButton(QStringLiteral("270")), "ButtonRotate270");
    ButtonRotateFree = Named(new QPushButton(QStringLiteral("Free")), "ButtonRotateFree");
    rotation->addWidget(ButtonFlipH, 0, 0);
    rotation->addWidget(ButtonFlipV, 0, 1);
    rotation->addWidget(ButtonRotate90, 1, 0);
    rotation->addWidget(Button180, 1, 1);
    rotation->addWidget(ButtonRotate270, 2, 0);
    rotation->addWidget(ButtonRotateFree, 2, 1);

    LabelSet = Named(new QLabel(QStringLiteral("Symbols:"), PanelOptions), "LabelSet");
    LabelSet->setGeometry(8, 358, 217, 16);
    ComboBoxSet = Named(new QComboBox(PanelOptions), "ComboBoxSet");
    // An editable box that never adds typed text to the preset list. The text itself is what
    // editTextChanged reports.
    ComboBoxSet->setEditable(true);
    ComboBoxSet->setInsertPolicy(QComboBox::NoInsert);
    // Typed text is the symbol string exactly, never completed from the presets.
    ComboBoxSet->setCompleter(nullptr);
    ComboBoxSet->addItems(tg::PresetSymbolSets());
    ComboBoxSet->setGeometry(8, 375, 217, 24);

    GroupBoxOptions =
        Named(new QGroupBox(QStringLiteral(" Options: "), PanelOptions), "GroupBoxOptions");
    GroupBoxOptions->setGeometry(8, 402, 217, 108);
    LabelSymbol = Named(new QLabel(QStringLiteral("Symbol:"), GroupBoxOptions), "LabelSymbol");
    EditSymbol = Edit(GroupBoxOptions, "EditSymbol", QStringLiteral("@"));
    KeepOneCharacter(EditSymbol);
    // Starts disabled, while Random starts checked.
    EditSymbol->setEnabled(false);
    CheckBoxRandom =
        Named(new QCheckBox(QStringLiteral("Random"), GroupBoxOptions), "CheckBoxRandom");
    CheckBoxRandom->setChecked(true);
    LabelBG = Named(new QLabel(QStringLiteral("BG:"), GroupBoxOptions), "LabelBG");
    ImageColorBG = Named(new ColorSwatch(GroupBoxOptions), "ImageColorBG");
    ImageColorBG->setToolTip(QStringLiteral("Brush Color"));
    LabelFontSize = Named(new QLabel(QStringLiteral("Size:"), GroupBoxOptions), "LabelFontSize");
    TrackBarSize = TrackBar(GroupBoxOptions, "TrackBarSize", tg::MinArtWidth, tg::MaxArtWidth,
                            tg::DefaultArtWidth);
    // Empty until FormCreate writes the slider's width into it.
    EditImageSize = Edit(GroupBoxOptions, "EditImageSize", QString());
    // The size box takes a typed width (Enter or leaving the box applies it).
    EditImageSize->setValidator(new QIntValidator(0, tg::MaxArtWidth, EditImageSize));

    // Called after GroupBoxOptions has its geometry, since LayOutOptions reads the box's width.
    LayOutOptions();

    PanelSymbols = Panel(TabSheetImage, "PanelSymbols", true);
    PanelSymbols->setFixedHeight(40);
    page->addWidget(PanelSymbols);
    auto* symbols = new QHBoxLayout(PanelSymbols);
    symbols->setContentsMargins(8, 2, 8, 2);
    CheckBoxCustom =
        Named(new QCheckBox(QStringLiteral("Custom:"), PanelSymbols), "CheckBoxCustom");
    RadioGroupCustom = Named(new QGroupBox(PanelSymbols), "RadioGroupCustom");
    RadioGroupCustom->setFlat(true);
    auto* radios = new QHBoxLayout(RadioGroupCustom);
    radios->setContentsMargins(4, 0, 4, 0);
    // Each button's id is its index in customItems: 0 for symbols, 1 for sentence.
    RadioGroupCustomItems = Named(new QButtonGroup(RadioGroupCustom), "RadioGroupCustomItems");
    const QStringList customItems = {QStringLiteral("symbols"), QStringLiteral("sentence")};
    for (int i = 0; i < customItems.size(); ++i) {
        auto* radio = new QRadioButton(customItems[i], RadioGroupCustom);
        radio->setObjectName(QStringLiteral("RadioGroupCustomItem%1").arg(i));
        RadioGroupCustomItems->addButton(radio, i);
        radios->addWidget(radio);
    }
    // The symbols choice starts selected, and the custom controls start disabled, with Custom
    // unchecked.
    RadioGroupCustomItems->button(0)->setChecked(true);
    RadioGroupCustom->setEnabled(false);
    EditSymbols = Edit(PanelSymbols, "EditSymbols", QString());
    EditSymbols->setEnabled(false);
    symbols->addWidget(CheckBoxCustom);
    symbols->addWidget(RadioGroupCustom);
    symbols->addWidget(EditSymbols, 1);
    BuildStyleControls(symbols);
}

void TForm1::LayOutOptions() {
    // The label column is as wide as the longest label of the current
    // language, with a gap before the controls; right-to-left mirrors it.
    const int width = GroupBoxOptions->width();
    const bool mirrored = layoutDirection() == Qt::RightToLeft;
    // In right-to-left layouts x is measured from the parent's right edge; for example, x 8 and
    // width 40 in a 217-wide box lands at 217 - 8 - 40 = 169.
    const auto place = [mirrored](QWidget* widget, int x, int y, int w, int h) {
        const int outer = widget->parentWidget()->width();
        widget->setGeometry(mirrored ? outer - x - w : x, y, w, h);
    };
    int labelWidth = 0;
    for (QLabel* label : {LabelSymbol, LabelBG, LabelFontSize})
        labelWidth = std::max(labelWidth, label->fontMetrics().horizontalAdvance(label->text()));
    const int margin = 8, gap = 6;
    // Worked through with a 40-pixel label column in the 217-wide box: controls start at 8 + 40 +
    // 6 = 54 and end at right = 209.
    const int controls = margin + labelWidth + gap;
    const int right = width - margin;
    place(LabelSymbol, margin, 24, labelWidth, 16);
    place(EditSymbol, controls, 20, 33, 22);
    // Continuing the example: Random starts at 54 + 33 + 6 = 93 and is 209 - 93 = 116 wide, never
    // narrower than 40.
    place(CheckBoxRandom, controls + 33 + gap, 22, std::max(40, right - (controls + 33 + gap)), 18);
    place(LabelBG, margin, 52, labelWidth, 16);
    place(ImageColorBG, controls, 50, 33, 20);
    place(LabelFontSize, margin, 80, labelWidth, 16);
    const int sizeEditWidth = 40;
    // In the example the slider is 209 - 40 - 4 - 54 = 111 wide, never narrower than 30, and the
    // size box sits at 209 - 40 = 169.
    place(TrackBarSize, controls, 78, std::max(30, right - sizeEditWidth - 4 - controls), 22);
    place(EditImageSize, right - sizeEditWidth, 78, sizeEditWidth, 22);
    // These two are children of PanelOptions, which is fixed at 233 wide. Mirrored, Open moves to
    // 233 - 8 - 105 = 120 and Save to 8, so the pair swaps places.
    place(ButtonOpenImage, 8, 193, 105, 25);
    place(ButtonSave, 120, 193, 105, 25);
}

void TForm1::BuildTextPage() {
    auto* page = new QVBoxLayout(TabSheetText);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    PanelTextTop = Panel(TabSheetText, "PanelTextTop", false);
    // A fixed-height top row of controls, with the text box taking everything below.
    PanelTextTop->setFixedHeight(49);
    page->addWidget(PanelTextTop);
    auto* top = new QHBoxLayout(PanelTextTop);
    LabelText = Named(new QLabel(QStringLiteral("Text:")), "LabelText");
    EditText = Edit(PanelTextTop, "EditText", QStringLiteral("ASCII"));
    LabelChar = Named(new QLabel(QStringLiteral("Char:")), "LabelChar");
    EditChar = Edit(PanelTextTop, "EditChar", QStringLiteral("@"));
    KeepOneCharacter(EditChar);
    EditChar->setFixedWidth(33);
    LabelCharBG = Named(new QLabel(QStringLiteral("BG Char:")), "LabelCharBG");
    EditCharBG = Edit(PanelTextTop, "EditCharBG", QString());
    KeepOneCharacter(EditCharBG);
    EditCharBG->setFixedWidth(33);
    cmbTextType = Named(new QComboBox(PanelTextTop), "cmbTextType");
    cmbTextType->setSizeAdjustPolicy(QComboBox::AdjustToContents); // follows the language
    cmbTextType->addItems({QStringLiteral("one char"), QStringLiteral("row step"),
                           QStringLiteral("col step"), QStringLiteral("random")});
    ButtonSaveText = Named(new QPushButton(QStringLiteral("Save")), "ButtonSaveText");
    // The widgets have different pointer types, so the braced list needs an explicit element type
    // before it can be iterated.
    for (QWidget* w :
         std::initializer_list<QWidget*>{LabelText, EditText, LabelChar, EditChar, LabelCharBG,
                                         EditCharBG, cmbTextType, ButtonSaveText})
        top->addWidget(w);
    // The trailing stretch keeps the controls packed at the leading edge, however wide the window
    // is.
    top->addStretch(1);
    PanelText = Panel(TabSheetText, "PanelText", false);
    page->addWidget(PanelText, 1);
    auto* textLayout = new QVBoxLayout(PanelText);
    textLayout->setContentsMargins(0, 0, 0, 0);
    RichEditText = Named(new QTextEdit(PanelText), "RichEditText");
    RichEditText->setLineWrapMode(QTextEdit::NoWrap);
    // Both bars are always shown, so the box's viewport does not change size as rows grow or
    // shrink.
    RichEditText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEditText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEditText->setFont(tg::BannerBoxFont());
    RichEditText->document()->setDocumentLayout(new RowsDocumentLayout(RichEditText->document()));
    textLayout->addWidget(RichEditText);
}

void TForm1::BuildEditorPage() {
    auto* page = new QVBoxLayout(TabSheetEditor);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    auto* upper = new QHBoxLayout;
    upper->setSpacing(0);
    page->addLayout(upper, 1);
    PanelEditorLeft = Panel(TabSheetEditor, "PanelEditorLeft", false);
    PanelEditorLeft->setFixedWidth(153);
    upper->addWidget(PanelEditorLeft);
    StringGrid1 = Named(new CharGrid(Editor, TabSheetEditor), "StringGrid1");
    // Sized from the current members here; FormCreate sizes it again after ReadSettings.
    StringGrid1->setColumnCount(CanvasWidth);
    StringGrid1->setRowCount(CanvasHeight);
    StringGrid1->setDefaultColumnWidth(CellWidth);
    StringGrid1->setDefaultRowHeight(CellHeight);
    StringGrid1->SetCellFont(tg::RenderingPixelFont(tg::DefaultRenderingFont()));
    // The tools' options in a row above the grid.
    auto* right = new QVBoxLayout;
    right->setSpacing(0);
    upper->addLayout(right, 1);
    PanelEditorOptions = Panel(TabSheetEditor, "PanelEditorOptions", false);
    right->addWidget(PanelEditorOptions);
    right->addWidget(StringGrid1, 1);

    auto* left = new QVBoxLayout(PanelEditorLeft);
    left->setContentsMargins(6, 4, 6, 4);
    left->setSpacing(4);
    // A button for every tool of the list, four to a row.
    auto* tools = new QGridLayout;
    tools->setSpacing(2);
    for (const tg::ToolEntry& entry : tg::ToolList()) {
        auto* button = Named(new QToolButton(PanelEditorLeft), entry.ObjectName);
        button->setCheckable(true);
        // Every tool button has the same parent and is auto-exclusive, so checking one unchecks
        // whichever was checked before.
        button->setAutoExclusive(true);
        button->setAutoRaise(true);
        button->setFixedSize(24, 24);
        button->setText(QString::fromUtf8(entry.Face));
        button->setToolTip(QStringLiteral("%1 (%2)").arg(QString::fromUtf8(entry.Name),
                                                         QChar::fromLatin1(entry.Key)));
        const int index = static_cast<int>(ToolButtons.size());
        // Four to a row: tool 5 goes to row 1, column 1.
        tools->addWidget(button, index / 4, index % 4);
        ToolButtons.append(button);
    }
    // The empty fifth column takes any spare width, so the buttons stay packed together at their
    // fixed 24-pixel size.
    tools->setColumnStretch(4, 1);
    // The list's first two entries are taken as the draw and erase tools, so the list must hold at
    // least two.
    SpeedButtonDraw = ToolButtons[0];
    SpeedButtonErase = ToolButtons[1];
    SpeedButtonDraw->setChecked(true);
    left->addLayout(tools);
    // The line's and the rectangle's styles.
    auto* options = new QHBoxLayout(PanelEditorOptions);
    options->setContentsMargins(4, 2, 4, 2);
    ComboBoxLineStyle = Named(new QComboBox(PanelEditorOptions), "ComboBoxLineStyle");
    ComboBoxLineStyle->addItems({QStringLiteral("Line: character"), QStringLiteral("Line: ASCII"),
                                 QStringLiteral("Line: box")});
    ComboBoxLineStyle->setToolTip(QStringLiteral("Line style"));
    CheckBoxArrow =
        Named(new QCheckBox(QStringLiteral("Arrow head"), PanelEditorOptions), "CheckBoxArrow");
    ComboBoxBoxStyle = Named(new QComboBox(PanelEditorOptions), "ComboBoxBoxStyle");
    ComboBoxBoxStyle->addItems({QStringLiteral("Box: character"), QStringLiteral("Box: ASCII"),
                                QStringLiteral("Box: light"), QStringLiteral("Box: heavy"),
                                QStringLiteral("Box: double"), QStringLiteral("Box: rounded")});
    ComboBoxBoxStyle->setToolTip(QStringLiteral("Rectangle style"));
    LabelFillChar = Named(new QLabel(QStringLiteral("Fill:")), "LabelFillChar");
    EditFillChar = Named(new QLineEdit(PanelEditorOptions), "EditFillChar");
    EditFillChar->setToolTip(QStringLiteral("The rectangle's inside; empty leaves it"));
    EditFillChar->setFixedWidth(40);
    options->addWidget(ComboBoxLineStyle);
    options->addWidget(CheckBoxArrow);
    options->addWidget(ComboBoxBoxStyle);
    options->addWidget(LabelFillChar);
    options->addWidget(EditFillChar);
    options->addStretch(1);
    ButtonEditorClear = Named(new QPushButton(QStringLiteral("Clear")), "ButtonEditorClear");
    ButtonEditorLoad = Named(new QPushButton(QStringLiteral("Load")), "ButtonEditorLoad");
    ButtonEditorSave = Named(new QPushButton(QStringLiteral("Save")), "ButtonEditorSave");
    ButtonEditorSaveTrimmed =
        Named(new QPushButton(QStringLiteral("Save trimmed")), "ButtonEditorSaveTrimmed");
    ButtonEditorSaveTrimmed->setToolTip(
        QStringLiteral("Saves without trailing blanks and trailing empty rows"));
    left->addWidget(ButtonEditorClear);
    left->addWidget(ButtonEditorLoad);
    auto* saves = new QHBoxLayout;
    saves->setSpacing(2);
    ButtonEditorSave->setFixedWidth(44);
    saves->addWidget(ButtonEditorSave);
    saves->addWidget(ButtonEditorSaveTrimmed, 1);
    left->addLayout(saves);
    // Builds a titled group with width and height rows, writes the created labels and spin boxes
    // into the members passed by reference, and adds the group to the left column.
    const auto sizeGroup = [&](const char* name, const QString& caption, QLabel*& widthLabel,
                               const char* widthLabelName, QLabel*& heightLabel,
                               const char* heightLabelName, QSpinBox*& widthSpin,
                               const char* widthSpinName, int widthValue, QSpinBox*& heightSpin,
                               const char* heightSpinName, int heightValue) {
        auto* group = Named(new QGroupBox(caption, PanelEditorLeft), name);
        auto* grid = new QGridLayout(group);
        widthLabel = Named(new QLabel(QStringLiteral("Width:")), widthLabelName);
        heightLabel = Named(new QLabel(QStringLiteral("Height:")), heightLabelName);
        widthSpin = SpinEdit(group, widthSpinName, widthValue);
        heightSpin = SpinEdit(group, heightSpinName, heightValue);
        grid->addWidget(widthLabel, 0, 0);
        grid->addWidget(widthSpin, 0, 1);
        grid->addWidget(heightLabel, 1, 0);
        grid->addWidget(heightSpin, 1, 1);
        left->addWidget(group);
        return group;
    };
    // The values 100 × 100 and 10 × 16 are only starting values; FormCreate sets the stored ones.
    GroupBoxCanvas =
        sizeGroup("GroupBoxCanvas", QStringLiteral(" Canvas Size "), LabelCanvasWidth,
                  "LabelCanvasWidth", LabelCanvasHeight, "LabelCanvasHeight", CSpinEditCanvasWidth,
                  "CSpinEditCanvasWidth", 100, CSpinEditCanvasHeight, "CSpinEditCanvasHeight", 100);
    GroupBoxCell =
        sizeGroup("GroupBoxCell", QStringLiteral(" Cell Size "), LabelCellWidth, "LabelCellWidth",
                  LabelCellHeight, "LabelCellHeight", CSpinEditCellWidth, "CSpinEditCellWidth", 10,
                  CSpinEditCellHeight, "CSpinEditCellHeight", 16);
    GroupBoxPos =
        Named(new QGroupBox(QStringLiteral(" Position "), PanelEditorLeft), "GroupBoxPos");
    auto* pos = new QGridLayout(GroupBoxPos);
    LabelPosColTitle = Named(new QLabel(QStringLiteral("Col:")), "LabelPosColTitle");
    LabelPosRowTitle = Named(new QLabel(QStringLiteral("Row:")), "LabelPosRowTitle");
    // Empty until a position is shown.
    LabelPosCol = Named(new QLabel, "LabelPosCol");
    LabelPosRow = Named(new QLabel, "LabelPosRow");
    pos->addWidget(LabelPosColTitle, 0, 0);
    pos->addWidget(LabelPosCol, 0, 1);
    pos->addWidget(LabelPosRowTitle, 1, 0);
    pos->addWidget(LabelPosRow, 1, 1);
    left->addWidget(GroupBoxPos);
    left->addStretch(1);

    // The keyboard's pages, one click each, above the keyboard.
    PanelKeyPages = Panel(TabSheetEditor, "PanelKeyPages", false);
    // Both keyboard panels are only added here; BuildKeyboard, called from FormCreate, fills them.
    page->addWidget(PanelKeyPages);
    PanelKeyboard = Panel(TabSheetEditor, "PanelKeyboard", false);
    PanelKeyboard->setFixedHeight(169);
    page->addWidget(PanelKeyboard);
}

void TForm1::BuildDialogs() {
    OpenImageEnDialog1 = Named(new QFileDialog(this), "OpenImageEnDialog1");
    // Qt's own dialog is required: AddPicturePreview and SizeFileDialog look up its grid layout
    // and its list by name, and a native dialog has neither.
    OpenImageEnDialog1->setOption(QFileDialog::DontUseNativeDialog, true);
    OpenImageEnDialog1->setFileMode(QFileDialog::ExistingFile);
    OpenImageEnDialog1->setAcceptMode(QFileDialog::AcceptOpen);
    SetFileFilter(*OpenImageEnDialog1, PictureOpenFilter(PictureFormats(), {}));
    AddPicturePreview(OpenImageEnDialog1);

    // Open dialogs accept only an existing file; save dialogs accept any name.
    const auto fileDialog = [this](const char* name, QFileDialog::AcceptMode mode,
                                   const QString& filter) {
        auto* dialog = Named(new QFileDialog(this), name);
        dialog->setOption(QFileDialog::DontUseNativeDialog, true);
        dialog->setAcceptMode(mode);
        dialog->setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                            : QFileDialog::AnyFile);
        SetFileFilter(*dialog, filter);
        return dialog;
    };
    SaveDialog1 = fileDialog("SaveDialog1", QFileDialog::AcceptSave, tg::SaveFilter());
    // This dialog raises no overwrite prompt of its own.
    SaveDialog1->setOption(QFileDialog::DontConfirmOverwrite, true);
    SaveDialog2 = fileDialog("SaveDialog2", QFileDialog::AcceptSave,
                             QStringLiteral("TXT files (*.txt)|*.txt"));
    OpenDialog1 = fileDialog("OpenDialog1", QFileDialog::AcceptOpen,
                             QStringLiteral("TXT files (*.txt)|*.txt"));
    SaveDialog3 =
        fileDialog("SaveDialog3", QFileDialog::AcceptSave,
                   QStringLiteral("Rich Text Files (*.rtf)|*.rtf|TXT files (*.txt)|*.txt"));
    SaveDialog3->setOption(QFileDialog::DontConfirmOverwrite, true);
    // Each dialog is sized only after every one of them exists.
    for (QFileDialog* dialog :
         {OpenImageEnDialog1, SaveDialog1, SaveDialog2, OpenDialog1, SaveDialog3})
        SizeFileDialog(dialog);

    ColorDialog1 = Named(new QColorDialog(this), "ColorDialog1");
    ColorDialog1->setOption(QColorDialog::DontUseNativeDialog, true);
    ColorDialog1->setCurrentColor(Qt::black);
    FontDialog1 = Named(new FontDialog(this), "FontDialog1");
    // The font dialog starts with the default rendering font in the palette's text colour;
    // FormCreate sets the same again.
    FontDialog1->SetFont(tg::DefaultRenderingFont(),
                         QApplication::palette().color(QPalette::WindowText));
    StDropFiles1 = new FileDropTarget(this);
    StDropFiles1->setObjectName(QStringLiteral("StDropFiles1"));
}

void TForm1::ConnectHandlers() {
    // Wraps any argument-free member handler so it runs through Guard. Whatever the signal carries
    // is dropped, since the handler takes no arguments.
    const auto on = [this](auto* sender, auto signal, void (TForm1::*handler)()) {
        connect(sender, signal, this,
                [this, handler] { Guard([this, handler] { (this->*handler)(); }); });
    };
    on(MExit, &QAction::triggered, &TForm1::MExitClick);
    on(MOpen, &QAction::triggered, &TForm1::MOpenClick);
    on(MSave, &QAction::triggered, &TForm1::MSaveClick);
    on(MUndo, &QAction::triggered, &TForm1::MUndoClick);
    on(MRedo, &QAction::triggered, &TForm1::MRedoClick);
    on(MCopy, &QAction::triggered, &TForm1::MCopyClick);
    // The keys of Undo and Redo work on the Image page, Copy's on the Image
    // and Text pages; the Editor page keeps its own.
    TabSheetImage->addActions({MUndo, MRedo, MCopy});
    // The open menu shows whether the page shown has a step to take back or
    // make again; closed, the items stay enabled, as the page decides.
    connect(MEdit, &QMenu::aboutToShow, this, [this] {
        QWidget* page = PageControl2->currentWidget();
        if (page == TabSheetImage) {
            MUndo->setEnabled(Session.CanUndo());
            MRedo->setEnabled(Session.CanRedo());
        } else if (page == TabSheetEditor) {
            MUndo->setEnabled(Editor.CanUndo());
            MRedo->setEnabled(Editor.CanRedo());
        }
    });
    // Re-enabling on close keeps the keys working: a disabled action would also ignore its
    // shortcut.
    connect(MEdit, &QMenu::aboutToHide, this, [this] {
        MUndo->setEnabled(true);
        MRedo->setEnabled(true);
    });
    // On the Text page only Copy's key is live; Undo and Redo are not added here.
    TabSheetText->addAction(MCopy);
    // A double-click on a slider puts it back at its start.
    for (QSlider* slider : {TrackBarBrightness, TrackBarContrast, TrackBarSaturation, TrackBarSize})
        new EventWatcher(
            slider, QEvent::MouseButtonDblClick,
            [this, slider] { Guard([this, slider] { TrackBarReset(slider); }); }, true);
    on(EditImageSize, &QLineEdit::editingFinished, &TForm1::EditImageSizeEdited);
    on(MAbout, &QAction::triggered, &TForm1::MAboutClick);
    on(MContents, &QAction::triggered, &TForm1::MContentsClick);
    on(MLangEnglish, &QAction::triggered, &TForm1::MLangEnglishClick);
    on(MLangRussian, &QAction::triggered, &TForm1::MLangRussianClick);
    on(MLangArabic, &QAction::triggered, &TForm1::MLangArabicClick);
    on(MLangFrench, &QAction::triggered, &TForm1::MLangFrenchClick);
    on(MLangSimplifiedChinese, &QAction::triggered, &TForm1::MLangSimplifiedChineseClick);
    on(MPrint, &QAction::triggered, &TForm1::MPrintClick);
    on(MExport, &QAction::triggered, &TForm1::MExportClick);
    on(MWallpaper, &QAction::triggered, &TForm1::MWallpaperClick);
    on(MSetFont, &QAction::triggered, &TForm1::MSetFontClick);
    on(PageControl2, &QTabWidget::currentChanged, &TForm1::PageControl2Change);

    // Scrolled or resized, the result view shows the cells it now covers.
    on(ScrollBoxASCII, &ArtScrollView::ViewChanged, &TForm1::RenderArt);
    on(ButtonOpenImage, &QPushButton::clicked, &TForm1::ButtonOpenImageClick);
    on(TrackBarSize, &QSlider::valueChanged, &TForm1::TrackBarSizeChange);
    // The drop passes a point, which on() cannot forward, so this connection wraps the handler
    // itself.
    connect(StDropFiles1, &FileDropTarget::DropFiles, this,
            [this](QPoint point) { Guard([this, point] { StDropFiles1DropFiles(point); }); });

    // editTextChanged reports both typing and choosing a preset, since choosing one also replaces
    // the edit text.
    on(ComboBoxSet, &QComboBox::editTextChanged, &TForm1::ComboBoxSetChange);
    on(EditSymbol, &QLineEdit::textChanged, &TForm1::EditSymbolChange);
    on(CheckBoxRandom, &QCheckBox::toggled, &TForm1::CheckBoxRandomClick);
    on(CheckBoxCustom, &QCheckBox::toggled, &TForm1::CheckBoxCustomClick);
    // Only a change of the selection runs the handler; clicking the selected
    // item keeps the typed symbols.
    connect(RadioGroupCustomItems, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            Guard([this] { RadioGroupCustomClick(); });
    });
    on(EditSymbols, &QLineEdit::textChanged, &TForm1::EditSymbolsChange);
    on(ImageColorBG, &ColorSwatch::Clicked, &TForm1::ImageColorBGClick);
    on(ImageColorBG, &ColorSwatch::MouseMoved, &TForm1::ImageColorBGMouseMove);

    on(TrackBarBrightness, &QSlider::valueChanged, &TForm1::TrackBarBrightnessChange);
    on(TrackBarContrast, &QSlider::valueChanged, &TForm1::TrackBarContrastChange);
    on(TrackBarSaturation, &QSlider::valueChanged, &TForm1::TrackBarSaturationChange);
    on(ButtonFlipH, &QPushButton::clicked, &TForm1::ButtonFlipHClick);
    on(ButtonFlipV, &QPushButton::clicked, &TForm1::ButtonFlipVClick);
    on(ButtonRotate90, &QPushButton::clicked, &TForm1::ButtonRotate90Click);
    on(Button180, &QPushButton::clicked, &TForm1::Button180Click);
    on(ButtonRotate270, &QPushButton::clicked, &TForm1::ButtonRotate270Click);
    on(ButtonRotateFree, &QPushButton::clicked, &TForm1::ButtonRotateFreeClick);

    on(ButtonSave, &QPushButton::clicked, &TForm1::ButtonSaveClick);
    on(SaveDialog1, &QFileDialog::filterSelected, &TForm1::SaveDialog1TypeChange);

    on(EditText, &QLineEdit::textChanged, &TForm1::EditTextChange);
    on(EditChar, &QLineEdit::textChanged, &TForm1::EditCharChange);
    on(EditCharBG, &QLineEdit::textChanged, &TForm1::EditCharBGChange);
    // activated fires only when the user picks an item, so setting the index from code, as
    // SelectTextType does, does not run the handler.
    on(cmbTextType, &QComboBox::activated, &TForm1::cmbTextTypeChange);
    on(ButtonSaveText, &QPushButton::clicked, &TForm1::ButtonSaveTextClick);
}

// ---- Shell ----

void TForm1::FormCreate() {
    // The application's name titles the error box; a display name would be
    // appended by Qt to every window title, so none is set.
    QApplication::setApplicationName(windowTitle());
    // With no folder from the constructor, the program's own folder is used, normalised the same
    // way.
    if (BaseFolder.isEmpty()) {
        BaseFolder = QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
        if (!BaseFolder.endsWith(QDir::separator()))
            BaseFolder += QDir::separator();
    }
    // Both help paths are formed from BaseFolder, so it must already end in a separator.
    HelpFileEn = BaseFolder + QStringLiteral("Help - EN.chm");
    HelpFileRu = BaseFolder + QStringLiteral("Help - RU.chm");
    // Both forms are deleted again in FormClose.
    FormAbout = new TFormAbout(this);
    FormLanguage = new TFormLanguage(this);
    // The chosen name is stored before it is applied, so later calls to
    // ApplyLanguage(LanguageName) reuse it.
    connect(FormLanguage, &TFormLanguage::LanguageChosen, this, [this](const QString& name) {
        LanguageName = name;
        Guard([this] { ApplyLanguage(LanguageName); });
    });
    OpenImageEnDialog1->setDirectory(tg::DataFolder(BaseFolder) + QStringLiteral("images"));
    SaveDialog1->setDirectory(tg::SavesFolder(BaseFolder, false));

    // The keyboard's page buttons exist before the language names them.
    BuildKeyboard();
    // The settings are read before the language is applied and before any control below takes a
    // stored value.
    ReadSettings();
    ApplyLanguage(LanguageName);

    EditChar->setText(TextChar);
    EditCharBG->setText(TextCharBG);
    SelectTextType();
    // The spin boxes and the grid are both set from the stored sizes, which may differ from the
    // values set when the page was built.
    CSpinEditCanvasWidth->setValue(CanvasWidth);
    CSpinEditCanvasHeight->setValue(CanvasHeight);
    CSpinEditCellWidth->setValue(CellWidth);
    CSpinEditCellHeight->setValue(CellHeight);
    StringGrid1->setColumnCount(CanvasWidth);
    StringGrid1->setRowCount(CanvasHeight);
    StringGrid1->setDefaultColumnWidth(CellWidth);
    StringGrid1->setDefaultRowHeight(CellHeight);

    // Both tab controls start on their first page; only a stored page other than the hidden one
    // overrides that.
    PageControl1->setCurrentIndex(0);
    PageControl2->setCurrentIndex(0);
    // The page last shown comes back (never the hidden "RTF" page).
    if (WindowPage > 0 && WindowPage < PageControl2->count() && WindowPage != 1)
        PageControl2->setCurrentIndex(WindowPage);
    FillRecentMenu();
    CurrentSymbol = EditSymbol->text();
    // The art width starts from the slider's position, and the size box is made to match it.
    ArtWidth = TrackBarSize->value();
    EditImageSize->setText(QString::number(ArtWidth));
    EditSymbols->setText(tg::DefaultCustomSymbols());
    Brightness = Contrast = Saturation = 0;
    BackColor = QColor(255, 255, 255);
    FontSize = tg::DefaultFontSize;

    ImageOrg->SetBackground(BackColor);
    // The rendering font of every run, in the system's text colour.
    FontDialog1->SetFont(tg::DefaultRenderingFont(),
                         QApplication::palette().color(QPalette::WindowText));
    // ArtFont must be set before the glyph cache is built from it below.
    ArtFont = RenderingFont();
    Banner.Font = RenderingFont();
    SetTextColor(*StringGrid1, QPalette::Text, RenderingColor());
    StringGrid1->SetCellFont(tg::RenderingPixelFont(RenderingFont()));
    RichEdit1->setFont(RenderingFont());
    SetTextColor(*RichEdit1, QPalette::Text, RenderingColor());
    Glyphs = std::make_unique<tg::GlyphCache>(ArtFont);
    ImageASCII->SetBackground(BackColor);
    // The blank image is at least 1×1, even when the view has no size yet before the window is
    // shown.
    QImage blank(std::max(1, ImageASCII->width()), std::max(1, ImageASCII->height()),
                 QImage::Format_RGB32);
    blank.fill(BackColor);
    ImageASCII->SetBitmap(blank);
    ImageColorBG->Fill(BackColor);
    {
        // The blocker keeps choosing the first preset from firing editTextChanged, so
        // ComboBoxSetChange does not run during setup.
        const QSignalBlocker blocker(ComboBoxSet);
        ComboBoxSet->setCurrentIndex(0);
    }
    // The banner is drawn once all the fonts and colours above are in place.
    RenderBanner();
    DrawMode = true;
}

void TForm1::showEvent(QShowEvent* event) {
    // The first show only: FormShow, then the window's stored place, then the restore offers, in
    // that order. Later shows go straight to the base class.
    if (!Shown) {
        Shown = true;
        Guard([this] { FormShow(); });
        RestoreWindowState();
        Guard([this] { OfferRestores(); });
    }
    QMainWindow::showEvent(event);
}

void TForm1::closeEvent(QCloseEvent* event) {
    // Only the first close event asks before the window closes. Once FormClose has run, any later
    // close event is accepted at once.
    if (!Closed) {
        // A changed drawing is not thrown away without asking.
        bool go = true;
        // go stays true unless AskToDiscard returns false, and a false answer ignores the event
        // and keeps the window open.
        Guard([this, &go] { go = AskToDiscard(); });
        if (!go) {
            event->ignore();
            return;
        }
        Closed = true;
        Guard([this] { FormClose(); });
    }
    event->accept();
}

void TForm1::resizeEvent(QResizeEvent* event) {
    // The base class handles the resize first, then the keyboard is laid out for the new size.
    QMainWindow::resizeEvent(event);
    Guard([this] { FormCanResize(); });
}

void TForm1::RestoreWindowState() {
    // A stored place is used only while some screen still shows the window's
    // top-left corner.
    bool visible = false;
    // For example, a stored top-left of (2000, 100) with a single 1920-wide screen lies on no
    // screen, so the window is centred instead. An invalid rectangle is always centred.
    if (WindowRect.isValid())
        for (const QScreen* screen : QGuiApplication::screens())
            visible = visible || screen->availableGeometry().contains(WindowRect.topLeft());
    if (visible) {
        setGeometry(WindowRect);
    } else {
        CentreOnScreen(*this);
    }
    // Maximising is added to the current window state after the geometry is set, so any other
    // state flags are kept.
    if (WindowMaximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void TForm1::ApplyLanguageTexts() {
    const auto text = [this](const QString& key, const QString& english) {
        return LanguageText(key, english);
    };
    // The open dialog keeps the chosen filter across languages by place.
    const int chosen = SelectedFilterIndex(*OpenImageEnDialog1);
    SetFileFilter(*OpenImageEnDialog1, PictureOpenFilter(PictureFormats(), text));
    const QStringList filters = OpenImageEnDialog1->nameFilters();
    if (chosen >= 0 && chosen < filters.size())
        OpenImageEnDialog1->selectNameFilter(filters[chosen]);
    FontDialog1->SetTexts(text);
}

void TForm1::FormShow() {
    // Only on the first start does the window reapply the language and ask for one in a modal
    // dialog.
    if (!FirstStart)
        return;
    FirstStart = false;
    ApplyLanguage(LanguageName);
    ExecModal(*FormLanguage);
}

void TForm1::FormClose() {
    // The dialogs are released whether or not the settings could be written.
    struct ReleaseDialogs {
        // The destructor runs when FormClose returns or when WriteSettings throws. It deletes each
        // form and clears its pointer, so nothing later uses a freed form.
        TForm1* Form;
        ~ReleaseDialogs() {
            delete Form->FormAbout;
            Form->FormAbout = nullptr;
            delete Form->FormLanguage;
            Form->FormLanguage = nullptr;
        }
    } release{this};
    WriteSettings();
}

void TForm1::FormCanResize() {
    // A resize only lays out the keyboard again.
    LayoutKeyboard();
}

void TForm1::PageControl2Change() {
    // Changing page moves the focus to the page's main control; the Image page sets none.
    QWidget* page = PageControl2->currentWidget();
    if (page == TabSheetText)
        EditText->setFocus();
    else if (page == TabSheetEditor)
        StringGrid1->setFocus();
}

void TForm1::MExitClick() {
    // close() goes through closeEvent, so a changed drawing is still offered for keeping first.
    close();
}

void TForm1::MAboutClick() {
    // The language is applied again before the About form is shown, so its texts match the current
    // choice.
    ApplyLanguage(LanguageName);
    ExecModal(*FormAbout);
}
