// Picture intake and rendering of the main window.
#include "app/TForm1.h"

#include "app/ArtScrollView.h"
#include "app/DialogSeam.h"
#include "app/FileDropTarget.h"
#include "app/PicturePreview.h"
#include "common/AppFolders.h"
#include "convert/Picture.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QShortcut>
#include <QSlider>
#include <QStatusBar>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QUrl>

void TForm1::ButtonOpenImageClick() {
    OpenImage();
}

void TForm1::OpenImage() {
    OpenImageEnDialog1->setDirectory(tg::DataFolder(BaseFolder) + QStringLiteral("images"));
    if (ExecModal(*OpenImageEnDialog1) != QDialog::Accepted)
        return;
    const QStringList chosen = OpenImageEnDialog1->selectedFiles();
    if (!chosen.isEmpty())
        OpenPicture(chosen.first());
}

void TForm1::StopPictureReading() {
    if (StopReading)
        StopReading->store(true);
}

// A dropped picture is opened as Open opens it: its size shows and Save
// proposes its name.
void TForm1::StDropFiles1DropFiles(QPoint) {
    const QStringList& files = StDropFiles1->Files();
    if (!files.isEmpty())
        OpenPicture(files.first());
}

bool TForm1::OpenPicture(const QString& path) {
    if (!TakePicture(path))
        return false;
    ImageFileName = QFileInfo(path).fileName();
    const QSize size = Session.PictureFullSize();
    PanelSize->setText(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()));
    OpenedArtWidth = ArtWidth;
    RememberPicture(QFileInfo(path).absoluteFilePath());
    RenderArt();
    return true;
}

void TForm1::OpenArguments(const QStringList& arguments) {
    for (const QString& argument : arguments) {
        if (argument.startsWith(QLatin1Char('-')))
            continue;
        const QUrl url(argument);
        const QString path = url.isLocalFile() ? url.toLocalFile() : argument;
        PageControl2->setCurrentWidget(TabSheetImage);
        OpenPicture(path);
        return;
    }
}

void TForm1::RememberPicture(const QString& path) {
    RecentPictures.removeAll(path);
    RecentPictures.prepend(path);
    while (RecentPictures.size() > RecentPictureCount)
        RecentPictures.removeLast();
    FillRecentMenu();
}

void TForm1::FillRecentMenu() {
    MRecent->clear();
    for (int i = 0; i < RecentPictures.size(); ++i) {
        // "&1" to "&9" and "1&0" pick an entry from the keyboard.
        const QString number = i < 9 ? QStringLiteral("&%1").arg(i + 1) : QStringLiteral("1&0");
        QString name = RecentPictures[i];
        name.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* entry = MRecent->addAction(number + QLatin1Char(' ') + name);
        entry->setObjectName(QStringLiteral("MRecent%1").arg(i));
        connect(entry, &QAction::triggered, this,
                [this, i] { Guard([this, i] { MRecentClick(i); }); });
    }
    MRecent->setEnabled(!RecentPictures.isEmpty());
}

// A recent picture that can no longer be read says so in the status bar and
// leaves the list; one whose reading was stopped stays.
void TForm1::MRecentClick(int index) {
    if (index < 0 || index >= RecentPictures.size())
        return;
    const QString path = RecentPictures[index];
    PageControl2->setCurrentWidget(TabSheetImage);
    if (!OpenPicture(path) && !PictureReadingStopped) {
        const QString reason = StatusBar1->currentMessage();
        RecentPictures.removeAll(path);
        FillRecentMenu();
        StatusBar1->showMessage(reason);
    }
}

void TForm1::MOpenClick() {
    PageControl2->setCurrentWidget(TabSheetImage);
    ButtonOpenImageClick();
}

// Save of the page shown: the picture, the banner or the drawing.
void TForm1::MSaveClick() {
    QWidget* page = PageControl2->currentWidget();
    if (page == TabSheetText)
        ButtonSaveTextClick();
    else if (page == TabSheetEditor)
        ButtonEditorSaveClick();
    else
        ButtonSaveClick();
}

void TForm1::MUndoClick() {
    QWidget* page = PageControl2->currentWidget();
    if (page == TabSheetImage)
        ImageUndoClick();
    else if (page == TabSheetEditor)
        EditorUndoClick();
    else if (auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget()))
        edit->undo();
}

void TForm1::MRedoClick() {
    QWidget* page = PageControl2->currentWidget();
    if (page == TabSheetImage)
        ImageRedoClick();
    else if (page == TabSheetEditor)
        EditorRedoClick();
    else if (auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget()))
        edit->redo();
}

// Copy of the page shown: the picture's lines, the banner or the drawing as
// text.
void TForm1::MCopyClick() {
    QWidget* page = PageControl2->currentWidget();
    if (page == TabSheetEditor) {
        EditorCopyClick();
        return;
    }
    if (page == TabSheetImage) {
        ImageCopyClick();
        return;
    }
    const QString text =
        page == TabSheetText ? RichEditText->toPlainText() : ArtLines.join(QLatin1Char('\n'));
    QGuiApplication::clipboard()->setText(text);
}

void TForm1::ImageUndoClick() {
    if (Session.Undo())
        ShowSessionState();
}

void TForm1::ImageRedoClick() {
    if (Session.Redo())
        ShowSessionState();
}

void TForm1::ShowSessionState() {
    const tg::Adjustment& values = Session.Adjust();
    Brightness = values.Brightness;
    Contrast = values.Contrast;
    Saturation = values.Saturation;
    const tg::SymbolChoice& choice = Session.Symbols();
    {
        const QSignalBlocker blockers[] = {
            QSignalBlocker(TrackBarBrightness),    QSignalBlocker(TrackBarContrast),
            QSignalBlocker(TrackBarSaturation),    QSignalBlocker(TrackBarSize),
            QSignalBlocker(CheckBoxCustom),        QSignalBlocker(CheckBoxRandom),
            QSignalBlocker(RadioGroupCustomItems), QSignalBlocker(EditSymbols),
            QSignalBlocker(ComboBoxSet),           QSignalBlocker(EditSymbol)};
        TrackBarBrightness->setValue(Brightness);
        TrackBarContrast->setValue(Contrast);
        TrackBarSaturation->setValue(Saturation);
        TrackBarSize->setValue(Session.ArtWidth());
        CheckBoxCustom->setChecked(choice.Custom);
        CheckBoxRandom->setChecked(choice.Random);
        RadioGroupCustomItems->button(choice.Sentence ? 1 : 0)->setChecked(true);
        EditSymbols->setText(choice.CustomText);
        ComboBoxSet->setEditText(choice.PresetText);
        EditSymbol->setText(choice.SingleSymbol);
    }
    // The controls that follow the check boxes.
    ComboBoxSet->setEnabled(choice.Random);
    RadioGroupCustom->setEnabled(choice.Custom);
    EditSymbols->setEnabled(choice.Custom);
    EditSymbol->setEnabled(!choice.Random);
    ShowSliderValues();
    ArtWidth = Session.ArtWidth();
    EditImageSize->setText(QString::number(ArtWidth));
    CopyPicture();
    RenderArt();
}

bool TForm1::TakePicture(const QString& path) {
    // A picture being read already gives way to this one.
    StopPictureReading();
    const QString name = QFileInfo(path).fileName();
    const auto stop = std::make_shared<std::atomic<bool>>(false);
    const auto done = std::make_shared<std::atomic<qint64>>(0);
    const auto total = std::make_shared<std::atomic<qint64>>(0);
    // A picture whose working image would be too large is refused before it
    // is decoded; only the level of the picture that the page can use is
    // kept.
    tg::PictureRequest request;
    request.Refusal = [](QSize picture) { return tg::ArtSession::TakeRefusal(picture); };
    request.Cover = [](QSize picture) { return tg::ArtSession::UsableSize(picture, 0, true); };
    request.Progress = [stop, done, total](qint64 rows, qint64 of) {
        done->store(rows);
        total->store(of);
        return stop->load();
    };
    // Read off the GUI thread: the window goes on (menus, scrolling, Escape)
    // while this handler waits for the picture in an event loop of its own.
    tg::PictureLoad load;
    QEventLoop waiting;
    QThread* reader = QThread::create([&load, path, request] {
        const std::lock_guard<std::mutex> reading(PictureReadingLock());
        load = tg::LoadPicture(path, request);
    });
    connect(reader, &QThread::finished, &waiting, &QEventLoop::quit);
    QTimer progress;
    connect(&progress, &QTimer::timeout, this, [this, name, done, total] {
        const qint64 of = total->load();
        StatusBar1->showMessage(of > 0 ? QStringLiteral("Reading %1: %2 % (Escape stops)")
                                             .arg(name)
                                             .arg(done->load() * 100 / of)
                                       : QStringLiteral("Reading %1 (Escape stops)").arg(name));
    });
    QShortcut escape(QKeySequence(Qt::Key_Escape), this);
    escape.setContext(Qt::ApplicationShortcut);
    connect(&escape, &QShortcut::activated, this, [this] { StopPictureReading(); });
    StopReading = stop;
    reader->start();
    progress.start(100);
    waiting.exec();
    reader->wait();
    delete reader;
    const bool current = StopReading == stop;
    if (current)
        StopReading.reset();
    progress.stop();
    PictureReadingStopped = load.Stopped;
    if (load.Stopped && !current)
        return false; // another picture took its place; that one speaks
    if (!load.Ok()) {
        // Everything stays as it was; the status bar says why.
        StatusBar1->showMessage(load.Error);
        return false;
    }
    StatusBar1->clearMessage();
    Session.TakePicture(std::move(load.Image), load.FullSize, 0, std::move(load.Below));
    {
        // The size is applied below whether or not the slider moves.
        const QSignalBlocker blocker(TrackBarSize);
        TrackBarSize->setValue(Session.ArtWidth());
    }
    CopyPicture();
    ApplySize();
    return true;
}

bool TForm1::AcceptSizeStep(const std::function<void()>& change) {
    try {
        change();
    } catch (const tg::SizeRefused& refusal) {
        StatusBar1->showMessage(refusal.Message());
        return false;
    }
    StatusBar1->clearMessage();
    return true;
}

bool TForm1::ApplySize() {
    // One drag of the slider is one step of the history.
    const bool continuing = TrackBarSize->isSliderDown();
    if (!AcceptSizeStep([&] { Session.SetWidth(TrackBarSize->value(), continuing); })) {
        // The slider goes back to the width in use; nothing else changes.
        const QSignalBlocker blocker(TrackBarSize);
        TrackBarSize->setValue(ArtWidth);
        return false;
    }
    ArtWidth = Session.ArtWidth();
    EditImageSize->setText(QString::number(ArtWidth));
    CopyWorkImage();
    return true;
}

void TForm1::CopyPicture() {
    Picture = Session.Picture();
    if (!Picture.IsEmpty())
        ImageOrg->SetBitmap(Picture.Picture());
    ShowPreview();
    CopyWorkImage();
}

void TForm1::ShowPreview() {
    // The view shows a stored level close to its own size, adjusted; the
    // full picture is never adjusted as a whole.
    if (Session.HasPicture())
        ImageOrg->SetDisplay(Session.Preview(ImageOrg->size()));
}

void TForm1::CopyWorkImage() {
    WorkSize = Session.WorkSize();
    if (Session.HasPicture())
        WorkView = Session.WorkImage();
}

void TForm1::TrackBarSizeChange() {
    if (ApplySize())
        RenderArt();
}

tg::SymbolChoice TForm1::SymbolControls() const {
    tg::SymbolChoice choice;
    choice.Custom = CheckBoxCustom->isChecked();
    choice.Random = CheckBoxRandom->isChecked();
    choice.Sentence = RadioGroupCustomItems->checkedId() == 1;
    choice.CustomText = EditSymbols->text();
    choice.PresetText = ComboBoxSet->currentText();
    choice.SingleSymbol = EditSymbol->text();
    return choice;
}

void TForm1::ShowMissingGlyphs() {
    // The text of a style whose characters no font draws shows empty boxes;
    // the view draws them as shapes all the same.
    const QString missing = Session.MissingGlyphs();
    const QString note = missing.isEmpty()
                             ? QString()
                             : LanguageText(QStringLiteral("GlyphsMissing"),
                                            QStringLiteral("No font has glyphs for %1"))
                                   .arg(tg::CodePointRanges(missing));
    if (!note.isEmpty())
        StatusBar1->showMessage(note);
    else if (!GlyphsNote.isEmpty() && StatusBar1->currentMessage() == GlyphsNote)
        StatusBar1->clearMessage();
    GlyphsNote = note;
}

void TForm1::RenderArt() {
    ArtLines.clear();
    ImageOrg->SetBackground(BackColor);
    ImageASCII->SetBackground(BackColor);

    Session.SetSymbols(SymbolControls());
    Session.SetStyle(tg::ArtStyles()[std::max(0, ComboBoxStyle->currentIndex())]);
    Session.SetStyleOptions(StyleControls());
    Session.SetFont(ArtFont);
    Session.SetBackground(BackColor);
    SymbolString = Session.Symbols().SymbolString();
    Art = Session.Render();
    ShowMissingGlyphs();
    // Without pixels no symbol was chosen and the last one stays; only the
    // classic pick has working values.
    StorePickState(Art.Last, !Art.Cells.empty() && Art.CellChars == 2);
    ArtLines = Art.Lines;
    RichEdit1->setPlainText(ArtLines.join(QLatin1Char('\n')));

    // Fitting the view needs the art's size at 100 %.
    tg::GlyphCache actual(ArtFont);
    ScrollBoxASCII->SetBaseSize(tg::ArtExtent(Art, tg::GridOf(Art, actual, FontSize), actual));
    const double zoom = ScrollBoxASCII->Zoom();
    if (Glyphs == nullptr || Glyphs->Font() != tg::GlyphCache(ArtFont, zoom).Font())
        Glyphs = std::make_unique<tg::GlyphCache>(ArtFont, zoom);
    // The bitmap is as large as the visible view and shows the cells from the
    // scrolled position on; at position 0 these are the cells from the first.
    const tg::CellGrid grid = tg::GridOf(Art, *Glyphs, FontSize);
    ScrollBoxASCII->SetContentSize(tg::ArtExtent(Art, grid, *Glyphs));
    QImage bitmap(std::max(1, ImageASCII->width()), std::max(1, ImageASCII->height()),
                  QImage::Format_RGB32);
    tg::DrawArt(bitmap, WorkView, Art, *Glyphs, grid, BackColor, ScrollBoxASCII->Origin());
    ImageASCII->SetBitmap(std::move(bitmap));
    ImageASCII->repaint();
}

void TForm1::StorePickState(const tg::PickState& state, bool symbols) {
    SymbolCount = state.SymbolCount;
    LevelStep = state.LevelStep;
    if (symbols)
        CurrentSymbol = state.CurrentSymbol;
}
