// The About dialog, the first-run language dialog and Help, Contents.
#include "app/DesktopOpen.h"
#include "app/FormAbout.h"
#include "app/FormLanguage.h"
#include "tests/ShellSupport.h"

#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QWindow>

namespace {

// Records what would be handed to the desktop, and restores it afterwards.
class DesktopRecorder {
public:
    // Installing the opener here routes every URL the program hands to the desktop into Urls for
    // as long as the recorder lives; returning true reports each open as successful.
    DesktopRecorder() {
        SetUrlOpener([this](const QUrl& url) {
            Urls.append(url);
            return true;
        });
    }
    // Because the opener is replaced only while the recorder exists, the recorder must outlive
    // every click whose URL a test wants to see.
    ~DesktopRecorder() { SetUrlOpener({}); }
    QList<QUrl> Urls;
};

// Builds a mouse event at (2, 2) inside the widget, with the global position mapped from that
// point. sendEvent delivers it synchronously, so its handler has run when Send returns. For
// MouseMove the button stays NoButton, so no button is held.
void Send(QWidget* widget, QEvent::Type type, Qt::MouseButton button = Qt::NoButton) {
    const QPointF at(2, 2);
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, button, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

// Reads the WindowText role of the palette, the colour the link's hover handling is checked
// through.
QColor TextColor(const QLabel* label) {
    return label->palette().color(QPalette::WindowText);
}

} // namespace

using DialogsTest = ShellTest;

// Runs a first start three times, closing the language dialog once each way; each way of closing
// must keep the language picked in the combo box.
TEST_F(DialogsTest, FirstRunAsksForTheLanguageBeforeTheWindowAppears) {
    enum class Closing { Button, CloseBox, Escape };
    for (const Closing closing : {Closing::Button, Closing::CloseBox, Closing::Escape}) {
        // Failures are labelled with the enum's index: 0 for the button, 1 for the close box, 2
        // for Escape.
        SCOPED_TRACE(int(closing));
        QTemporaryDir folder;
        // Swapping in a fresh temporary folder gives each pass a folder without settings, so every
        // pass is a first run; the previous folder is deleted when the local goes out of scope.
        Folder.swap(folder);
        CopyLanguages({QStringLiteral("Russian")});
        // Both start at values the checks below reject, so they fail if the dialog callback never
        // runs.
        bool windowShownFirst = true;
        int selectedOnShow = -1;
        Dialogs->Then([&](QDialog& dialog) {
            auto& language = dynamic_cast<TFormLanguage&>(dialog);
            // Records whether the main window was already visible while the language dialog was
            // being handled; it must appear only after the choice.
            windowShownFirst =
                Form1->windowHandle() != nullptr && Form1->windowHandle()->isVisible();
            // Selecting index 1 before show and reading the index after show checks that showing
            // the dialog resets the combo box to its first entry.
            language.ComboBoxLang->setCurrentIndex(1);
            language.show();
            selectedOnShow = language.ComboBoxLang->currentIndex();
            // Index 1 is picked again as the real choice; the assertions below expect it to be
            // Russian, the only language copied.
            language.ComboBoxLang->setCurrentIndex(1);
            if (closing == Closing::Button) {
                language.ButtonOk->click();
            } else if (closing == Closing::CloseBox) {
                language.close();
            } else {
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QCoreApplication::sendEvent(&language, &escape);
            }
            // Whichever way it is closed, the dialog must be hidden before the callback returns.
            EXPECT_FALSE(language.isVisible());
            // The returned value serves as the exec() result of the dialog.
            return language.result();
        });
        auto form = Launch();
        EXPECT_FALSE(windowShownFirst);
        EXPECT_EQ(selectedOnShow, 0);
        // Opened lists the object names of the dialogs shown, in order; exactly one dialog must
        // have opened.
        EXPECT_EQ(Dialogs->Opened, QStringList{QStringLiteral("FormLanguage")});
        EXPECT_TRUE(form->windowHandle()->isVisible());
        EXPECT_EQ(form->LanguageName, QStringLiteral("Russian"));
        EXPECT_EQ(form->MFile->title(), QStringLiteral("Файл"));
        EXPECT_TRUE(form->MLangRussian->isChecked());
        form->close();
        // The written settings, apart from the window state, are compared byte for byte, CRLF line
        // ends included; firstStart=0 is what keeps the next launch from asking again.
        EXPECT_EQ(WithoutWindowState(ReadBytes(SettingsPath())), QByteArray("[Options]\r\n"
                                                                            "Language=Russian\r\n"
                                                                            "canvasWidth=100\r\n"
                                                                            "canvasHeight=100\r\n"
                                                                            "cellWidth=10\r\n"
                                                                            "cellHeight=16\r\n"
                                                                            "firstStart=0\r\n"
                                                                            "TextChar=@\r\n"
                                                                            "TextCharBG= \r\n"
                                                                            "textType=0\r\n"));
        // Destroying the window before the second launch makes that launch start only from the
        // saved settings.
        form.reset();

        // The next run asks no more and starts in the chosen language.
        form = Launch();
        // Opened still holds only the entry of the first launch, so the second launch opened no
        // dialog.
        EXPECT_EQ(Dialogs->Opened.size(), 1);
        EXPECT_EQ(Dialogs->Unexpected, 0);
        EXPECT_EQ(form->MFile->title(), QStringLiteral("Файл"));
        EXPECT_EQ(form->findChild<QToolButton*>(QStringLiteral("KeyPageBox"))->text(),
                  QStringLiteral("Рамки"));
        form.reset();
        // Cleared so the next pass's check of exactly one opened dialog starts from an empty list.
        Dialogs->Opened.clear();
    }
}

TEST_F(DialogsTest, AboutShowsTheLanguagesTextsAndOpensTheLink) {
    // Skips the first-run language dialog, so About is the only dialog this test opens.
    SkipFirstRun();
    CopyLanguages({QStringLiteral("Russian")});
    auto form = Launch();
    // Switching to Russian after picking no mode, then picking mode 2, sets up the later check
    // that reapplying a language keeps the mode last picked.
    form->MLangRussian->trigger();
    form->cmbTextType->setCurrentIndex(2);
    // Declared before the callback is queued, so it is alive when the callback presses on the
    // link.
    DesktopRecorder desktop;
    Dialogs->Then([&](QDialog& dialog) {
        auto& about = dynamic_cast<TFormAbout&>(dialog);
        about.show();
        EXPECT_EQ(about.windowTitle(), QStringLiteral("О программе"));
        EXPECT_EQ(about.LabelAbout->text(),
                  QStringLiteral("создаёт ascii-графику из изображений и текста"));
        EXPECT_EQ(about.LabelAuthor->text(), QStringLiteral("Проект Tessaglyph"));
        EXPECT_EQ(about.LabelTitle->text(), QStringLiteral("Tessaglyph 1.72"));
        EXPECT_EQ(about.OKButton->text(), QStringLiteral("OK"));

        // At rest the link is blue; with the pointer over it the label turns red and shows a
        // pointing hand; moving onto the panel restores the blue.
        EXPECT_EQ(TextColor(about.LabelSite), QColor(0, 0, 255));
        Send(about.LabelSite, QEvent::MouseMove);
        EXPECT_EQ(TextColor(about.LabelSite), QColor(255, 0, 0));
        EXPECT_EQ(about.LabelSite->cursor().shape(), Qt::PointingHandCursor);
        Send(about.Panel1, QEvent::MouseMove);
        EXPECT_EQ(TextColor(about.LabelSite), QColor(0, 0, 255));

        // A right-button press also opens the link, so a press of any button counts.
        Send(about.LabelSite, QEvent::MouseButtonPress, Qt::RightButton);
        EXPECT_EQ(desktop.Urls, QList<QUrl>{QUrl(QStringLiteral("https://tessaglyph.org"))});
        about.OKButton->click();
        EXPECT_FALSE(about.isVisible());
        return about.result();
    });
    form->MAbout->trigger();
    EXPECT_EQ(Dialogs->Opened, QStringList{QStringLiteral("FormAbout")});
    // The dialog object stays alive in the window after it closes, so its result and its label can
    // still be used below.
    EXPECT_EQ(form->FormAbout->result(), int(QDialog::Accepted));
    // Applying the language on the way shows the mode last picked (a selection
    // made from code is no pick).
    EXPECT_EQ(form->cmbTextType->currentIndex(), form->TextType);

    // An empty link opens nothing.
    form->FormAbout->LabelSite->clear();
    // After the label is cleared, the press must leave Urls at the one link recorded earlier.
    Send(form->FormAbout->LabelSite, QEvent::MouseButtonPress, Qt::LeftButton);
    EXPECT_EQ(desktop.Urls.size(), 1);
}

TEST_F(DialogsTest, HelpContentsOpensTheHelpFileOfTheLanguage) {
    const struct {
        const char* Language;
        bool FilesExist;
        const char* Expected; // help file handed over, or none
    } cases[] = {
        {"English", true, "Help - EN.chm"},
        {"Russian", true, "Help - RU.chm"},
        {"English", false, nullptr},
        {"French", true, nullptr},
    };
    // One window serves every case; each case rewrites or deletes both help files and sets
    // LanguageName directly instead of going through the menu.
    SkipFirstRun();
    DesktopRecorder desktop;
    const auto form = Launch();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Language);
        for (const char* name : {"Help - EN.chm", "Help - RU.chm"}) {
            if (c.FilesExist)
                WriteBytes(Folder.filePath(QLatin1String(name)), "help");
            else
                QFile::remove(Folder.filePath(QLatin1String(name)));
        }
        desktop.Urls.clear();
        form->LanguageName = QLatin1String(c.Language);
        form->MContents->trigger();
        // With no README written yet, French (no help file of its own) and English without files
        // both open nothing.
        if (c.Expected == nullptr)
            EXPECT_TRUE(desktop.Urls.isEmpty());
        else
            EXPECT_EQ(desktop.Urls,
                      QList<QUrl>{QUrl::fromLocalFile(Folder.filePath(QLatin1String(c.Expected)))});
    }
    // Without a help file of the language, the README is opened.
    WriteBytes(Folder.filePath(QStringLiteral("README.md")), "# Tessaglyph");
    // Help - RU.chm still exists from the last case, yet English falls back to the README rather
    // than to another language's help file.
    for (const char* language : {"French", "English"}) {
        SCOPED_TRACE(language);
        QFile::remove(Folder.filePath(QStringLiteral("Help - EN.chm")));
        desktop.Urls.clear();
        form->LanguageName = QLatin1String(language);
        form->MContents->trigger();
        EXPECT_EQ(desktop.Urls,
                  QList<QUrl>{QUrl::fromLocalFile(Folder.filePath(QStringLiteral("README.md")))});
    }
}
