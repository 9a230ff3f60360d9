// The settings file and the language files of the main window.
#include "app/DesktopOpen.h"
#include "app/FormAbout.h"
#include "app/IniFile.h"
#include "app/LanguageKeys.h"
#include "app/TForm1.h"
#include "app/Translation.h"

#include "common/AppFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QStatusBar>

namespace {

// Holds the nine options that ReadSettings reads and WriteSettings writes: Language, canvasWidth,
// canvasHeight, cellWidth, cellHeight, firstStart, TextChar, TextCharBG and textType.
const QString OptionsSection = QStringLiteral("Options");
// The section of a language file whose keys, those of LanguageKeys, ApplyLanguage hands to
// ApplyTexts for the window and its two dialogs.
const QString InterfaceSection = QStringLiteral("Interface");
// Beside the nine options: the window's state and the recent pictures.
const QString WindowSection = QStringLiteral("Window");
// Holds File1 up to File<RecentPictureCount>, newest first; WriteSettings writes every slot, empty
// ones included.
const QString RecentSection = QStringLiteral("Recent");
// Texts no component shows (filters, messages, the font dialog's texts).
const QString TextsSection = QStringLiteral("Texts");

} // namespace

// ApplyLanguage reads only these keys from the Texts section, so a key looked up through
// LanguageText but left out of this list always gets the fallback given at the call. The static
// list is built once, on the first call.
const QStringList& LanguageTextKeys() {
    static const QStringList keys = {
        QStringLiteral("OpenPictures"),      QStringLiteral("OpenAllFiles"),
        QStringLiteral("WallpaperNotSet"),   QStringLiteral("NoHelp"),
        QStringLiteral("FontTitle"),         QStringLiteral("FontFamily"),
        QStringLiteral("FontStyle"),         QStringLiteral("FontSize"),
        QStringLiteral("FontEffects"),       QStringLiteral("FontStrikeout"),
        QStringLiteral("FontUnderline"),     QStringLiteral("FontSample"),
        QStringLiteral("FontWritingSystem"), QStringLiteral("FontColor"),
        QStringLiteral("ButtonOK"),          QStringLiteral("ButtonCancel"),
        QStringLiteral("PasteCut"),          QStringLiteral("GlyphsMissing"),
        QStringLiteral("EditorTooLarge"),    QStringLiteral("EditorNotAFile"),
    };
    // The reference stays valid for the whole run because the list is a function-local static.
    return keys;
}

namespace {

// The README: beside the data files when run from the build or the source,
// in share/doc/tessaglyph when installed; empty when there is none.
QString ReadmeFile(const QString& baseFolder) {
    // Returns the absolute path of the first candidate that is a regular file, or an empty string.
    const QString data = tg::DataFolder(baseFolder);
    // The order decides which file wins when several exist: the data folder first, then its
    // parent, then the documents folder.
    for (const QString& candidate :
         {data + QStringLiteral("README.md"), data + QStringLiteral("../README.md"),
          data + QStringLiteral("../doc/tessaglyph/README.md")})
        if (QFileInfo(candidate).isFile())
            return QFileInfo(candidate).absoluteFilePath();
    // MContentsClick takes an empty result to mean that no help exists at all.
    return {};
}

} // namespace

// Keys have the form "Object->Property", with "Items->Strings[n]" for the n-th entry of a list. A
// key that starts with FormAbout or FormDiscard names a control of that dialog, matched through
// the prefixes that ApplyLanguage passes in. A text that is not listed here cannot be changed by a
// language file.
const QStringList& LanguageKeys() {
    static const QStringList keys = {
        // Main menu
        QStringLiteral("MFile->Caption"),
        QStringLiteral("MOpen->Caption"),
        QStringLiteral("MSave->Caption"),
        QStringLiteral("MRecent->Caption"),
        QStringLiteral("MPrint->Caption"),
        QStringLiteral("MExit->Caption"),
        QStringLiteral("MEdit->Caption"),
        QStringLiteral("MUndo->Caption"),
        QStringLiteral("MRedo->Caption"),
        QStringLiteral("MCopy->Caption"),
        QStringLiteral("MSettings->Caption"),
        QStringLiteral("MSetFont->Caption"),
        QStringLiteral("MWallpaper->Caption"),
        QStringLiteral("MLanguage->Caption"),
        QStringLiteral("MLangEnglish->Caption"),
        QStringLiteral("MLangRussian->Caption"),
        QStringLiteral("MLangArabic->Caption"),
        QStringLiteral("MLangFrench->Caption"),
        QStringLiteral("MLangSimplifiedChinese->Caption"),
        QStringLiteral("MHelp->Caption"),
        QStringLiteral("MContents->Caption"),
        QStringLiteral("MAbout->Caption"),
        // Pages and editor buttons
        QStringLiteral("TabSheetImage->Caption"),
        QStringLiteral("TabSheetText->Caption"),
        QStringLiteral("TabSheetEditor->Caption"),
        QStringLiteral("ButtonEditorClear->Caption"),
        QStringLiteral("ButtonEditorSave->Caption"),
        QStringLiteral("ButtonEditorLoad->Caption"),
        // Image page options
        QStringLiteral("LabelFontSize->Caption"),
        QStringLiteral("LabelSet->Caption"),
        QStringLiteral("GroupBoxOptions->Caption"),
        QStringLiteral("LabelSymbol->Caption"),
        QStringLiteral("LabelBG->Caption"),
        QStringLiteral("ImageColorBG->Hint"),
        // Image page
        QStringLiteral("CheckBoxRandom->Caption"),
        QStringLiteral("LabelStyle->Caption"),
        QStringLiteral("ComboBoxStyle->Items->Strings[0]"),
        QStringLiteral("ComboBoxStyle->Items->Strings[1]"),
        QStringLiteral("ComboBoxStyle->Items->Strings[2]"),
        QStringLiteral("ComboBoxStyle->Items->Strings[3]"),
        QStringLiteral("CheckBoxInvert->Caption"),
        QStringLiteral("CheckBoxGrayscale->Caption"),
        QStringLiteral("CheckBoxFgOnly->Caption"),
        QStringLiteral("LabelDither->Caption"),
        QStringLiteral("ComboBoxDither->Items->Strings[0]"),
        QStringLiteral("ComboBoxDither->Items->Strings[1]"),
        QStringLiteral("ComboBoxDither->Items->Strings[2]"),
        QStringLiteral("MExport->Caption"),
        QStringLiteral("ButtonOpenImage->Caption"),
        QStringLiteral("ButtonSave->Caption"),
        QStringLiteral("TabSheetColor->Caption"),
        QStringLiteral("LabelBrightness->Caption"),
        QStringLiteral("LabelContrast->Caption"),
        QStringLiteral("LabelSaturation->Caption"),
        QStringLiteral("TabSheetRotation->Caption"),
        QStringLiteral("ButtonRotateFree->Caption"),
        QStringLiteral("ButtonFlipH->Caption"),
        QStringLiteral("ButtonFlipV->Caption"),
        QStringLiteral("CheckBoxCustom->Caption"),
        QStringLiteral("RadioGroupCustom->Items->Strings[0]"),
        QStringLiteral("RadioGroupCustom->Items->Strings[1]"),
        // Text page
        QStringLiteral("LabelText->Caption"),
        QStringLiteral("LabelChar->Caption"),
        QStringLiteral("LabelCharBG->Caption"),
        QStringLiteral("ButtonSaveText->Caption"),
        QStringLiteral("cmbTextType->Items->Strings[0]"),
        QStringLiteral("cmbTextType->Items->Strings[1]"),
        QStringLiteral("cmbTextType->Items->Strings[2]"),
        QStringLiteral("cmbTextType->Items->Strings[3]"),
        // Editor page
        QStringLiteral("GroupBoxCanvas->Caption"),
        QStringLiteral("LabelCanvasWidth->Caption"),
        QStringLiteral("LabelCanvasHeight->Caption"),
        QStringLiteral("GroupBoxCell->Caption"),
        QStringLiteral("LabelCellWidth->Caption"),
        QStringLiteral("LabelCellHeight->Caption"),
        QStringLiteral("GroupBoxPos->Caption"),
        QStringLiteral("LabelPosColTitle->Caption"),
        QStringLiteral("LabelPosRowTitle->Caption"),
        // About dialog
        QStringLiteral("FormAbout->Caption"),
        QStringLiteral("FormAbout->LabelAbout->Caption"),
        QStringLiteral("FormAbout->LabelAuthor->Caption"),
        QStringLiteral("FormAbout->LabelSite->Caption"),
        // Editor tools, keyboard pages and the prompt before discarding
        QStringLiteral("SpeedButtonDraw->Hint"),
        QStringLiteral("SpeedButtonErase->Hint"),
        QStringLiteral("SpeedButtonLine->Hint"),
        QStringLiteral("SpeedButtonRect->Hint"),
        QStringLiteral("SpeedButtonFill->Hint"),
        QStringLiteral("SpeedButtonText->Hint"),
        QStringLiteral("SpeedButtonSelect->Hint"),
        QStringLiteral("SpeedButtonPick->Hint"),
        QStringLiteral("ComboBoxLineStyle->Hint"),
        QStringLiteral("ComboBoxLineStyle->Items->Strings[0]"),
        QStringLiteral("ComboBoxLineStyle->Items->Strings[1]"),
        QStringLiteral("ComboBoxLineStyle->Items->Strings[2]"),
        QStringLiteral("CheckBoxArrow->Caption"),
        QStringLiteral("ComboBoxBoxStyle->Hint"),
        QStringLiteral("ComboBoxBoxStyle->Items->Strings[0]"),
        QStringLiteral("ComboBoxBoxStyle->Items->Strings[1]"),
        QStringLiteral("ComboBoxBoxStyle->Items->Strings[2]"),
        QStringLiteral("ComboBoxBoxStyle->Items->Strings[3]"),
        QStringLiteral("ComboBoxBoxStyle->Items->Strings[4]"),
        QStringLiteral("ComboBoxBoxStyle->Items->Strings[5]"),
        QStringLiteral("LabelFillChar->Caption"),
        QStringLiteral("EditFillChar->Hint"),
        QStringLiteral("ButtonEditorSaveTrimmed->Caption"),
        QStringLiteral("ButtonEditorSaveTrimmed->Hint"),
        QStringLiteral("MSendToEditor->Caption"),
        QStringLiteral("MSendToEditor->Hint"),
        QStringLiteral("KeyPageSymbols->Caption"),
        QStringLiteral("KeyPageBox->Caption"),
        QStringLiteral("KeyPageBlocks->Caption"),
        QStringLiteral("KeyPageArrows->Caption"),
        QStringLiteral("KeyPageShapes->Caption"),
        QStringLiteral("KeyPageBraille->Caption"),
        QStringLiteral("FormDiscard->Caption"),
        QStringLiteral("FormDiscard->LabelDiscard->Caption"),
        QStringLiteral("FormDiscard->ButtonDiscardSave->Caption"),
        QStringLiteral("FormDiscard->ButtonDiscardDiscard->Caption"),
        QStringLiteral("FormDiscard->ButtonDiscardCancel->Caption"),
    };
    // The reference stays valid for the whole run because the list is a function-local static.
    return keys;
}

// ---- Settings file ----

QString TForm1::SettingsFileName() const {
    // Beside the executable where it may be written there, else in the
    // user's configuration folder (an installed program's folder).
    return tg::WritablePlace(BaseFolder,
                             QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() +
                                 QStringLiteral(".ini"));
}

// Reads the nine options; a missing file, section or key gives the default.
void TForm1::ReadSettings() {
    // Each read below falls back to its default on its own, so a file that has only some keys
    // still gives a full set of values.
    const IniFile ini(SettingsFileName());
    LanguageName =
        ini.ReadString(OptionsSection, QStringLiteral("Language"), QStringLiteral("English"));
    // An empty name, or one with a slash, a backslash or a control character, becomes English
    // before it can name a language file.
    if (!IsLanguageName(LanguageName))
        LanguageName = QStringLiteral("English");
    // The canvas and cell sizes are taken as read, with no range check; a missing file gives a 100
    // by 100 canvas of 10 by 16 cells.
    CanvasWidth = ini.ReadInteger(OptionsSection, QStringLiteral("canvasWidth"), 100);
    CanvasHeight = ini.ReadInteger(OptionsSection, QStringLiteral("canvasHeight"), 100);
    CellWidth = ini.ReadInteger(OptionsSection, QStringLiteral("cellWidth"), 10);
    CellHeight = ini.ReadInteger(OptionsSection, QStringLiteral("cellHeight"), 16);
    // With no settings file, FirstStart is true.
    FirstStart = ini.ReadBool(OptionsSection, QStringLiteral("firstStart"), true);
    TextChar = ini.ReadString(OptionsSection, QStringLiteral("TextChar"), QStringLiteral("@"));
    TextCharBG = ini.ReadString(OptionsSection, QStringLiteral("TextCharBG"), QStringLiteral(" "));
    TextType = ini.ReadInteger(OptionsSection, QStringLiteral("textType"), 0);

    // The list is rebuilt in slot order, and empty slots and repeats are dropped. For example,
    // File1=a, File2 empty, File3=a and File4=b give the list [a, b].
    RecentPictures.clear();
    for (int i = 1; i <= RecentPictureCount; ++i) {
        const QString path = ini.ReadString(RecentSection, QStringLiteral("File%1").arg(i), {});
        if (!path.isEmpty() && !RecentPictures.contains(path))
            RecentPictures.append(path);
    }
    // A zero default marks a window size that was never stored.
    const int width = ini.ReadInteger(WindowSection, QStringLiteral("Width"), 0);
    const int height = ini.ReadInteger(WindowSection, QStringLiteral("Height"), 0);
    // The rectangle is set only when both sides are positive; otherwise it stays null and Left and
    // Top are ignored. For example, Width=800 with Height=0 gives QRect(). A null rectangle is not
    // valid, so WriteSettings then writes no Window keys unless the window has been shown.
    WindowRect =
        width > 0 && height > 0
            ? QRect(ini.ReadInteger(WindowSection, QStringLiteral("Left"), 0),
                    ini.ReadInteger(WindowSection, QStringLiteral("Top"), 0), width, height)
            : QRect();
    // Maximized and Page are read even when there is no usable rectangle.
    WindowMaximized = ini.ReadBool(WindowSection, QStringLiteral("Maximized"), false);
    WindowPage = ini.ReadInteger(WindowSection, QStringLiteral("Page"), 0);
    // The values above already hold their defaults when the file could not be read; the status bar
    // only reports this.
    if (!ini.Problem().isEmpty())
        StatusBar1->showMessage(
            QStringLiteral("Settings not read (%1): the defaults are used").arg(ini.Problem()));
}

// Writes every option, changed or not, in one replacement of the file.
void TForm1::WriteSettings() {
    // Not const, because the writes below change this object before UpdateFile stores them.
    IniFile ini(SettingsFileName());
    ini.WriteString(OptionsSection, QStringLiteral("Language"), LanguageName);
    ini.WriteInteger(OptionsSection, QStringLiteral("canvasWidth"), CanvasWidth);
    ini.WriteInteger(OptionsSection, QStringLiteral("canvasHeight"), CanvasHeight);
    ini.WriteInteger(OptionsSection, QStringLiteral("cellWidth"), CellWidth);
    ini.WriteInteger(OptionsSection, QStringLiteral("cellHeight"), CellHeight);
    ini.WriteBool(OptionsSection, QStringLiteral("firstStart"), FirstStart);
    ini.WriteString(OptionsSection, QStringLiteral("TextChar"), TextChar);
    ini.WriteString(OptionsSection, QStringLiteral("TextCharBG"), TextCharBG);
    ini.WriteInteger(OptionsSection, QStringLiteral("textType"), TextType);

    // Recent pictures once there are any, every entry written so a shorter
    // list leaves no old one behind.
    if (!RecentPictures.isEmpty() ||
        !ini.ReadString(RecentSection, QStringLiteral("File1"), {}).isEmpty())
        for (int i = 1; i <= RecentPictureCount; ++i)
            ini.WriteString(RecentSection, QStringLiteral("File%1").arg(i),
                            RecentPictures.value(i - 1));
    // The window as it was left, once it was shown.
    if (Shown) {
        // This window state is taken only while the window has been shown; before that, the values
        // read at start are written back unchanged.
        WindowMaximized = isMaximized();
        // A maximized window stores its normal geometry, so the next start gets back the size the
        // window had before it was maximized, not the full-screen one.
        WindowRect = WindowMaximized ? normalGeometry() : geometry();
        // The index of the page that is open, which is written as Page.
        WindowPage = PageControl2->currentIndex();
    }
    // With no valid rectangle, none of the six Window keys is written, not even Maximized or Page,
    // so their old values stay in the file.
    if (WindowRect.isValid()) {
        ini.WriteInteger(WindowSection, QStringLiteral("Left"), WindowRect.x());
        ini.WriteInteger(WindowSection, QStringLiteral("Top"), WindowRect.y());
        ini.WriteInteger(WindowSection, QStringLiteral("Width"), WindowRect.width());
        ini.WriteInteger(WindowSection, QStringLiteral("Height"), WindowRect.height());
        ini.WriteBool(WindowSection, QStringLiteral("Maximized"), WindowMaximized);
        ini.WriteInteger(WindowSection, QStringLiteral("Page"), WindowPage);
    }
    ini.UpdateFile();
}

// ---- Language files ----

bool IsLanguageName(const QString& name) {
    // An empty name is refused before the character checks.
    if (name.isEmpty())
        return false;
    // A name is refused if it holds a forward slash, a backslash or any character below 0x20. For
    // example, "French" passes and "a/b" is refused.
    for (const QChar ch : name) {
        if (ch == QLatin1Char('/') || ch == QLatin1Char('\\') || ch.unicode() < 0x20)
            return false;
    }
    return true;
}

// Looks in the "language" folder under the data folder for "<name>.ini"; a name that
// IsLanguageName refuses is read as English.
QString TForm1::LanguageFileName(const QString& languageName) const {
    const QString folder = tg::DataFolder(BaseFolder) + QStringLiteral("language");
    const QString fileName =
        (IsLanguageName(languageName) ? languageName : QStringLiteral("English")) +
        QStringLiteral(".ini");
    // An exact match is tried first, so the folder listing below is read only when this path does
    // not exist.
    const QString path = folder + QDir::separator() + fileName;
    if (QFileInfo::exists(path))
        return path;
    // File names of the folder match without regard to case.
    const QStringList entries = QDir(folder).entryList(QDir::Files);
    // The first entry that matches without regard to case wins. For example, "english.ini" on disk
    // is found for "English".
    for (const QString& entry : entries) {
        if (entry.compare(fileName, Qt::CaseInsensitive) == 0)
            return folder + QDir::separator() + entry;
    }
    // With no match, the missing path is returned as it is, and the caller's IniFile reports the
    // problem.
    return path;
}

// Puts the texts of the language file into the window and the About dialog:
// a missing key keeps its target's text, an empty value empties it.
void TForm1::ApplyLanguage(const QString& languageName) {
    // Each language menu item is paired with the name that LanguageName and the language file use.
    const std::pair<QAction*, const char*> languages[] = {
        {MLangEnglish, "English"},
        {MLangRussian, "Russian"},
        {MLangArabic, "Arabic"},
        {MLangFrench, "French"},
        {MLangSimplifiedChinese, "SimplifiedChinese"},
    };
    // Every item is cleared before any is checked.
    for (const auto& [item, name] : languages)
        item->setChecked(false);
    // Only the item whose name equals languageName ends up checked; a language that has a file but
    // no menu item leaves every item unchecked.
    for (const auto& [item, name] : languages)
        item->setChecked(languageName == QLatin1String(name));

    // A problem only shows in the status bar; the texts are still applied from whatever could be
    // read.
    const IniFile file(LanguageFileName(languageName));
    if (!file.Problem().isEmpty())
        StatusBar1->showMessage(
            QStringLiteral("Language file not read (%1): the texts stay").arg(file.Problem()));
    // The map gives the dialog object behind each key prefix other than the main window's.
    ApplyTexts(
        file, InterfaceSection, LanguageKeys(), this,
        {{QStringLiteral("FormAbout"), FormAbout}, {QStringLiteral("FormDiscard"), FormDiscard}});
    // Texts is rebuilt from scratch, so a key that the new file lacks, or leaves empty, goes back
    // to the fallback given at the LanguageText call rather than keeping the previous language's
    // text.
    Texts.clear();
    for (const QString& key : LanguageTextKeys())
        if (const QString text = file.ReadString(TextsSection, key, {}); !text.isEmpty())
            Texts.insert(key, text);
    // Runs after Texts has been filled, so that it sees the new language's texts.
    ApplyLanguageTexts();
    // Arabic reads from right to left; every other language from left to right.
    setLayoutDirection(languageName == QLatin1String("Arabic") ? Qt::RightToLeft : Qt::LeftToRight);
    // The options are laid out again after the new texts and layout direction are in place.
    LayOutOptions();
    // The About dialog may not exist yet; only when it does are its texts fitted.
    if (FormAbout != nullptr)
        FormAbout->FitTexts();

    // The mode list shows the banner's mode again after its items changed.
    SelectTextType();
}

// Each language handler sets LanguageName before applying it, so WriteSettings stores the choice
// that was shown.
void TForm1::MLangEnglishClick() {
    LanguageName = QStringLiteral("English");
    ApplyLanguage(LanguageName);
}

void TForm1::MLangRussianClick() {
    LanguageName = QStringLiteral("Russian");
    ApplyLanguage(LanguageName);
}

void TForm1::MLangArabicClick() {
    LanguageName = QStringLiteral("Arabic");
    ApplyLanguage(LanguageName);
}

void TForm1::MLangFrenchClick() {
    LanguageName = QStringLiteral("French");
    ApplyLanguage(LanguageName);
}

void TForm1::MLangSimplifiedChineseClick() {
    LanguageName = QStringLiteral("SimplifiedChinese");
    ApplyLanguage(LanguageName);
}

// Help, Contents: the help file of English or Russian where it exists, else
// the README (beside the data files, or installed among the documents).
void TForm1::MContentsClick() {
    // Only English and Russian have help files of their own; every other language goes straight to
    // the README.
    QString helpFile;
    if (LanguageName == QLatin1String("English"))
        helpFile = HelpFileEn;
    else if (LanguageName == QLatin1String("Russian"))
        helpFile = HelpFileRu;
    // A help file that is set but no longer a regular file also falls back to the README.
    if (helpFile.isEmpty() || !QFileInfo(helpFile).isFile())
        helpFile = ReadmeFile(BaseFolder);
    // With neither a help file nor a README, only the status bar reacts.
    if (helpFile.isEmpty()) {
        StatusBar1->showMessage(
            LanguageText(QStringLiteral("NoHelp"), QStringLiteral("No help file was found")));
        return;
    }
    // The file is passed on as a local file URL for the desktop to open.
    OpenWithDesktop(QUrl::fromLocalFile(helpFile));
}

// Returns the current language's text for key, or fallback when the language file gave no text for
// it. For example, with no "NoHelp" text the message reads "No help file was found".
QString TForm1::LanguageText(const QString& key, const QString& fallback) const {
    return Texts.value(key, fallback);
}
