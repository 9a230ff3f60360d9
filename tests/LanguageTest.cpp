// Switching the interface language through the language files.
#include "app/ColorSwatch.h"
#include "app/FormAbout.h"
#include "app/IniFile.h"
#include "app/LanguageKeys.h"
#include "tests/ShellSupport.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStringDecoder>

using LanguageTest = ShellTest;

// Each key in the probe file gets a value that names its own index, so any text seen in the window
// shows which key put it there; key 3, for example, writes "<3>".
TEST_F(LanguageTest, EveryKeyReachesOneTarget) {
    // A file whose every key holds its own number shows each number once.
    SkipFirstRun();
    QByteArray probe = "[Interface]\r\n";
    const QStringList& keys = LanguageKeys();
    for (int i = 0; i < keys.size(); ++i)
        probe += keys[i].toLatin1() + "=<" + QByteArray::number(i) + ">\r\n";
    // QDir::mkdir returns false without failing when the folder already exists, so its result is
    // not checked.
    QDir(Folder.path()).mkdir(QStringLiteral("language"));
    WriteBytes(LanguagePath(QStringLiteral("Probe")), probe);
    const auto form = Launch();
    form->ApplyLanguage(QStringLiteral("Probe"));
    const QHash<QString, QString> texts = Texts(*form);
    // texts.keys(value) lists every target whose text equals "<i>". A count of 0 means the key
    // reached nothing, and 2 or more means it reached several targets.
    for (int i = 0; i < keys.size(); ++i) {
        const QString value = QStringLiteral("<%1>").arg(i);
        EXPECT_EQ(texts.keys(value).size(), 1) << keys[i].toStdString();
    }
    // Maps a key name to the value the probe gave it. indexOf returns -1 for a name not in the
    // list, which gives "<-1>", and that value fails the match.
    const auto numbered = [&keys](const char* key) {
        return QStringLiteral("<%1>").arg(keys.indexOf(QLatin1String(key)));
    };
    // The count above only proves each value appears once. These checks tie particular keys to the
    // widget they must set, including widgets on the About form.
    EXPECT_EQ(form->GroupBoxOptions->title(), numbered("GroupBoxOptions->Caption"));
    EXPECT_EQ(form->FormAbout->windowTitle(), numbered("FormAbout->Caption"));
    EXPECT_EQ(form->FormAbout->LabelSite->text(), numbered("FormAbout->LabelSite->Caption"));
}

TEST_F(LanguageTest, RussianThenEnglishRestoresTheDesignTexts) {
    SkipFirstRun();
    CopyLanguages({QStringLiteral("English"), QStringLiteral("Russian")});
    const auto form = Launch();
    // The texts before any language is applied. They are compared after switching back to English.
    const QHash<QString, QString> design = Texts(*form);

    form->MLangRussian->trigger();
    EXPECT_EQ(form->LanguageName, QStringLiteral("Russian"));
    EXPECT_EQ(form->MFile->title(), QStringLiteral("Файл"));
    EXPECT_EQ(form->MLanguage->title(), QStringLiteral("Язык"));
    EXPECT_EQ(form->PageControl2->tabText(0), QStringLiteral("Изображение"));
    EXPECT_EQ(form->PageControl1->tabText(1), QStringLiteral("Поворот"));
    EXPECT_EQ(form->GroupBoxOptions->title(), QStringLiteral(" Параметры: "));
    EXPECT_EQ(form->ImageColorBG->toolTip(), QStringLiteral("Цвет кисти"));
    EXPECT_EQ(form->RadioGroupCustomItems->button(1)->text(), QStringLiteral("предложение"));
    EXPECT_EQ(form->cmbTextType->itemText(3), QStringLiteral("случайно"));
    EXPECT_EQ(form->FormAbout->windowTitle(), QStringLiteral("О программе"));
    // The language items behave as one exclusive choice: checking Russian unchecks English.
    EXPECT_TRUE(form->MLangRussian->isChecked());
    EXPECT_FALSE(form->MLangEnglish->isChecked());
    // Texts that no key reaches stay as designed.
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Tessaglyph 1.72"));
    EXPECT_EQ(form->ButtonRotate90->text(), QStringLiteral("90"));
    EXPECT_EQ(form->PageControl2->tabText(1), QStringLiteral("RTF"));

    // Back in English, every text equals its design value, so the English file must hold the
    // design text for every key that the Russian file changed.
    form->MLangEnglish->trigger();
    EXPECT_EQ(Texts(*form), design);
    EXPECT_TRUE(form->MLangEnglish->isChecked());
    EXPECT_FALSE(form->MLangRussian->isChecked());
}

TEST_F(LanguageTest, MissingFilesAndKeysKeepTheTexts) {
    SkipFirstRun();
    CopyLanguages({QStringLiteral("Russian"), QStringLiteral("SimplifiedChinese")});
    // An English file that holds two keys, one of them empty.
    WriteBytes(LanguagePath(QStringLiteral("English")),
               "[Interface]\r\nMFile->Caption=File\r\nLabelSet->Caption=\r\n");
    const auto form = Launch();

    // No French file: only the check mark moves.
    const QHash<QString, QString> before = Texts(*form);
    // Without a French file no text changes, yet the check mark and LanguageName still move to
    // French.
    form->MLangFrench->trigger();
    EXPECT_EQ(Texts(*form), before);
    EXPECT_TRUE(form->MLangFrench->isChecked());
    EXPECT_FALSE(form->MLangEnglish->isChecked());
    EXPECT_EQ(form->LanguageName, QStringLiteral("French"));

    // The partial English file replaces only the keys it holds, and an empty value still sets an
    // empty text. MExit and the About label keep their Russian texts, so applying a language does
    // not first restore the design texts.
    form->MLangRussian->trigger();
    form->MLangEnglish->trigger();
    EXPECT_EQ(form->MFile->title(), QStringLiteral("File"));
    EXPECT_EQ(form->LabelSet->text(), QString());
    EXPECT_EQ(form->MExit->text(), QStringLiteral("Выход"));
    EXPECT_EQ(form->FormAbout->LabelAbout->text(),
              QStringLiteral("создаёт ascii-графику из изображений и текста"));

    // A name in other letters checks no item; its file is found all the same.
    form->ApplyLanguage(QStringLiteral("simplifiedchinese"));
    // The lowercase name matches no item exactly, so no item is checked. The file is still found,
    // because the title turns Chinese.
    for (QAction* item : {form->MLangEnglish, form->MLangRussian, form->MLangArabic,
                          form->MLangFrench, form->MLangSimplifiedChinese})
        EXPECT_FALSE(item->isChecked()) << item->objectName().toStdString();
    EXPECT_EQ(form->MFile->title(), QStringLiteral("文件"));
}

TEST_F(LanguageTest, ALanguageNameIsAFileNameInTheLanguageFolder) {
    // A file beside the language folder that a name with separators would reach.
    WriteBytes(Folder.filePath(QStringLiteral("outside.ini")),
               "[Interface]\r\nMFile->Caption=Outside\r\n");
    // The real subfolder lets "sub/../../outside" resolve through it to a path beside the language
    // folder.
    QDir(Folder.path()).mkpath(QStringLiteral("language/sub"));
    WriteBytes(LanguagePath(QStringLiteral("English")), "[Interface]\r\nMFile->Caption=File\r\n");
    // Three names that each lead out of the language folder: by "..", through a subfolder, and
    // with a backslash as the separator.
    for (const char* name : {"../outside", "sub/../../outside", "..\\outside"}) {
        SCOPED_TRACE(name);
        // The name reaches the window through the settings file at launch. The window falls back
        // to English and never reads outside.ini.
        WriteBytes(SettingsPath(),
                   QByteArray("[Options]\r\nfirstStart=0\r\nLanguage=") + name + "\r\n");
        auto form = Launch();
        EXPECT_EQ(form->LanguageName, QStringLiteral("English"));
        EXPECT_TRUE(form->MLangEnglish->isChecked());
        EXPECT_EQ(form->MFile->title(), QStringLiteral("File"));
        // Applied directly, such a name reads English.ini as well.
        form->MFile->setTitle(QStringLiteral("changed"));
        form->ApplyLanguage(QString::fromLatin1(name));
        EXPECT_EQ(form->MFile->title(), QStringLiteral("File"));
        // Closing writes the settings, and the rejected name is replaced there by English.
        form->close();
        EXPECT_TRUE(ReadBytes(SettingsPath()).contains("Language=English\r\n"));
    }
}

TEST_F(LanguageTest, FilesInUtf8OrTheCodePage) {
    SkipFirstRun();
    QDir(Folder.path()).mkdir(QStringLiteral("language"));
    // The second file uses bare LF line ends and is not valid UTF-8. Its expected text shows that
    // the reader falls back to a code page for it.
    const struct {
        const char* Name;
        QByteArray Bytes;
        QString Expected;
    } cases[] = {
        {"Utf8", "[Interface]\r\nMFile->Caption=\xD0\xA4\xD0\xB0\xD0\xB9\xD0\xBB \xE6\x96\x87\r\n",
         QStringLiteral("Файл 文")},
        {"CodePage", "[Interface]\nMFile->Caption=Fichier \xE9t\xE9 \x80\n",
         QStringLiteral("Fichier été €")},
    };
    // One window serves both cases; each case writes its file and then applies it by name.
    const auto form = Launch();
    for (const auto& c : cases) {
        WriteBytes(LanguagePath(QLatin1String(c.Name)), c.Bytes);
        form->ApplyLanguage(QLatin1String(c.Name));
        EXPECT_EQ(form->MFile->title(), c.Expected) << c.Name;
    }
}

TEST_F(LanguageTest, ApplyingKeepsTheBannerModeAndTheRadioGroup) {
    SkipFirstRun();
    CopyLanguages({QStringLiteral("Russian")});
    const auto form = Launch();
    // The combo index and the TextType field are set directly. Applying the language must rebuild
    // the combo's item texts without resetting either of them.
    form->cmbTextType->setCurrentIndex(2);
    form->TextType = 2;
    form->RadioGroupCustomItems->button(1)->setChecked(true);
    form->MLangRussian->trigger();
    EXPECT_EQ(form->cmbTextType->currentIndex(), 2);
    EXPECT_EQ(form->cmbTextType->currentText(), QStringLiteral("шаг по столбцам"));
    EXPECT_EQ(form->TextType, 2);
    EXPECT_TRUE(form->RadioGroupCustomItems->button(1)->isChecked());
    // RadioGroupCustom is disabled because sentence mode is chosen. That state must survive the
    // language switch.
    EXPECT_FALSE(form->RadioGroupCustom->isEnabled());
}

TEST(ShippedLanguages, EachFileHoldsEveryKeyInUtf8) {
    const QStringList& keys = LanguageKeys();
    for (const char* name : {"English", "Russian", "Arabic", "French", "SimplifiedChinese"}) {
        // The shipped files are read from the source tree, not from copies in the test folder.
        const QString path =
            QStringLiteral(TESSAGLYPH_SOURCE_DIR "/language/") + QLatin1String(name) + ".ini";
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        const QByteArray bytes = file.readAll();
        // hasError reports any byte sequence that is not valid UTF-8, so a file saved in a code
        // page fails here.
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString text = decoder.decode(bytes);
        EXPECT_FALSE(decoder.hasError()) << name;
        // The keys of each section in order.
        QHash<QString, QStringList> fileKeys;
        QString section;
        // A line that starts with "[" opens a section, and any line with "=" after its first
        // character adds the text before "=" as a key. Keys that come before the first section are
        // gathered under an empty section name.
        for (const QString& line : text.split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1Char('[')))
                section = line.trimmed();
            const qsizetype equals = line.indexOf(QLatin1Char('='));
            if (equals > 0)
                fileKeys[section].append(line.left(equals));
        }
        // The keys are compared as lists, so a missing, extra, duplicated or reordered key fails.
        EXPECT_EQ(fileKeys.value(QStringLiteral("[Interface]")), keys) << name;
        EXPECT_EQ(fileKeys.value(QStringLiteral("[Texts]")), LanguageTextKeys()) << name;
        // A second pass reads each value through IniFile, because a key with an empty value passes
        // the list check.
        const IniFile ini(path);
        for (const QString& key : keys)
            EXPECT_FALSE(ini.ReadString(QStringLiteral("Interface"), key, QString()).isEmpty())
                << name << " " << key.toStdString();
        for (const QString& key : LanguageTextKeys())
            EXPECT_FALSE(ini.ReadString(QStringLiteral("Texts"), key, QString()).isEmpty())
                << name << " " << key.toStdString();
    }
}

TEST_F(LanguageTest, LabelsHaveRoomInEveryLanguageAndArabicReadsRightToLeft) {
    SkipFirstRun();
    CopyLanguages({QStringLiteral("English"), QStringLiteral("Russian"), QStringLiteral("Arabic"),
                   QStringLiteral("French"), QStringLiteral("SimplifiedChinese")});
    const auto form = Launch();
    const std::pair<QLabel*, QWidget*> rows[] = {{form->LabelSymbol, form->EditSymbol},
                                                 {form->LabelBG, form->ImageColorBG},
                                                 {form->LabelFontSize, form->TrackBarSize}};
    // Arabic comes first, so the later switches also test the return from right-to-left.
    for (QAction* item : {form->MLangArabic, form->MLangEnglish, form->MLangRussian,
                          form->MLangFrench, form->MLangSimplifiedChinese}) {
        item->trigger();
        SCOPED_TRACE(form->LanguageName.toStdString());
        const bool arabic = item == form->MLangArabic;
        EXPECT_EQ(form->layoutDirection(), arabic ? Qt::RightToLeft : Qt::LeftToRight);
        for (const auto& [label, control] : rows) {
            SCOPED_TRACE(label->text().toStdString());
            const QRect text = label->geometry();
            // The label's width must hold its whole text as the label's own font measures it.
            EXPECT_GE(text.width(), label->fontMetrics().horizontalAdvance(label->text()));
            // The gap is measured on the reading side. In Arabic the control sits to the left of
            // its label, so the control's right edge is subtracted from the label's left edge.
            const int gap = arabic ? text.left() - control->geometry().right()
                                   : control->geometry().left() - text.right();
            EXPECT_GE(gap, 5);
            EXPECT_TRUE(form->GroupBoxOptions->rect().contains(control->geometry()));
        }
        // Open comes first in the reading direction; both buttons stay on the panel.
        const QRect open = form->ButtonOpenImage->geometry(), save = form->ButtonSave->geometry();
        EXPECT_TRUE(form->PanelOptions->rect().contains(open));
        EXPECT_TRUE(form->PanelOptions->rect().contains(save));
        // Open lies left of Save in the left-to-right languages and right of it in Arabic.
        EXPECT_EQ(open.left() < save.left(), !arabic);
    }
}
