// The Text page through the real window: typing, the two characters, the
// modes, start-up from the settings, the language switch, saving as rich
// text, and tessaglyph-banner drawing the same rows.
#include "tests/ShellSupport.h"
#include "tests/TestSupport.h"

#include "app/RowsDocumentLayout.h"
#include "common/TextCodec.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <memory>

namespace {

// The lines of the banner box as its blocks hold them.
QStringList BoxRows(const TForm1& form) {
    // An empty document still has one block, so without this check an emptied box would read as
    // one empty row; the tests use an empty list to tell an emptied box apart from a box of blank
    // rows.
    QStringList rows;
    const QTextDocument* document = form.RichEditText->document();
    if (!document->isEmpty())
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
            rows.append(block.text());
    return rows;
}

// Types into EditText as the user does: with the keyboard focus on it.
void Type(TForm1& form, const QString& text) {
    // The window and the Text tab are activated first because the box renders only while EditText
    // has the focus. The ASSERT returns from this helper only, and the failure is still recorded
    // for the test.
    QApplication::setActiveWindow(&form);
    form.PageControl2->setCurrentWidget(form.TabSheetText);
    form.EditText->setFocus();
    ASSERT_TRUE(form.EditText->hasFocus());
    form.EditText->setText(text);
}

// The rows of the window's inputs in a mode, drawn apart from the window.
QStringList Drawn(const TForm1& form, tg::BannerMode mode) {
    // Builds a separate BannerSession from the window's current text, font and characters, so the
    // expected rows come from the rendering code itself and not from the window's copy of them.
    tg::BannerSession session;
    session.Text = form.EditText->text();
    session.Font = form.RenderingFont();
    session.Mode = mode;
    session.Letter = form.TextChar;
    session.Background = form.TextCharBG;
    session.Render();
    return session.Rows;
}

// Picks a mode in the list as the user does.
void Pick(TForm1& form, int index) {
    // setCurrentIndex on its own counts as a selection from code; emitting activated as well is
    // what makes the window treat it as a user's pick.
    form.cmbTextType->setCurrentIndex(index);
    emit form.cmbTextType->activated(index);
}

// A file that is missing or unreadable yields an empty array, so the comparison fails instead of
// the test stopping.
QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs build/tessaglyph-banner without any display.
ConverterRun RunBanner(const QStringList& arguments) {
    return RunProgram(QStringLiteral("tessaglyph-banner"), arguments);
}

// The folder and name the save dialog offers.
QString Offered(QFileDialog& files) {
    // The name box is found by its object name. If it is absent, the expectation fails and only
    // the folder with a trailing slash is returned.
    auto* nameBox = files.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    EXPECT_NE(nameBox, nullptr);
    return files.directory().absolutePath() + '/' + (nameBox ? nameBox->text() : QString());
}

// Types the path into the save dialog's name box and accepts.
int Accept(QFileDialog& files, const QString& path) {
    // Without a name box the dialog is accepted with whatever name it already holds.
    if (auto* nameBox = files.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        nameBox->setText(path);
    static_cast<QDialog&>(files).accept();
    return files.result();
}

// What unrtf reads from a file, as text lines after its header.
QStringList UnrtfLines(const QString& path, int* status = nullptr) {
    // unrtf prints a header that ends in a rule of dashes. Only the lines after the rule are kept,
    // and trailing empty lines are dropped. A crash of unrtf reports status -1.
    QProcess reader;
    reader.start(QStringLiteral("unrtf"), {QStringLiteral("--text"), path});
    EXPECT_TRUE(reader.waitForFinished(20000));
    if (status != nullptr)
        *status = reader.exitStatus() == QProcess::NormalExit ? reader.exitCode() : -1;
    QStringList lines = QString::fromUtf8(reader.readAllStandardOutput()).split('\n');
    // If the rule is missing, indexOf gives -1 and mid(0) keeps every line.
    const qsizetype rule = lines.indexOf(QStringLiteral("-----------------"));
    lines = lines.mid(rule + 1);
    while (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

using TextPage = WindowTest;

// With first-start defaults, the box shows "ASCII" in mode 0.
TEST_F(TextPage, FirstStartShowsTheDefaultBanner) {
    const QStringList rows = BoxRows(*Form);
    ASSERT_GE(rows.size(), 5);
    EXPECT_EQ(Form->EditText->text(), QStringLiteral("ASCII"));
    EXPECT_EQ(Form->cmbTextType->currentIndex(), 0);
    for (const QString& row : rows) {
        // Each bitmap pixel becomes two characters, so a bitmap 30 pixels wide gives rows of 60
        // characters.
        EXPECT_EQ(row.size(), 2 * Form->BannerBitmap.width());
        // Removing every "@ " pair must leave only blanks, so letter cells are "@ " and background
        // cells are blanks.
        EXPECT_EQ(QString(row).remove(QStringLiteral("@ ")).trimmed(), QString());
    }
    // The first and last rows each hold a letter pixel, so the box has no blank row above or below
    // the text.
    EXPECT_TRUE(rows.front().contains('@'));
    EXPECT_TRUE(rows.back().contains('@'));
    EXPECT_EQ(Form->BannerBitmap.format(), QImage::Format_RGB888);
}

TEST_F(TextPage, TypingRendersOnlyWithTheFocus) {
    Type(*Form, QStringLiteral("Hi"));
    const QStringList hi = BoxRows(*Form);
    EXPECT_NE(hi, QStringList());
    // The bitmap is as wide as the advance of "Hi" in the banner's pixel font.
    EXPECT_EQ(Form->BannerBitmap.width(), QFontMetrics(tg::BannerPixelFont(Form->RenderingFont()))
                                              .horizontalAdvance(QStringLiteral("Hi")));

    // With the focus on EditChar, changing EditText's text leaves the box as it was.
    Form->EditChar->setFocus();
    Form->EditText->setText(QStringLiteral("Other"));
    EXPECT_EQ(BoxRows(*Form), hi);

    // Emptying the text empties the box.
    Type(*Form, QString());
    EXPECT_TRUE(Form->RichEditText->document()->isEmpty());
}

TEST_F(TextPage, LetterAndBackgroundCharactersComeFromTheirEdits) {
    Type(*Form, QStringLiteral("T"));
    const QStringList plain = BoxRows(*Form);
    const int width = Form->BannerBitmap.width();

    Form->EditChar->setText(QStringLiteral("#"));
    EXPECT_EQ(Form->TextChar, QStringLiteral("#"));
    Form->EditCharBG->setText(QStringLiteral("."));
    EXPECT_EQ(Form->TextCharBG, QStringLiteral("."));
    QStringList expected;
    for (const QString& row : plain) {
        QString dotted;
        // The loop steps two characters per pixel. A letter cell "@ " becomes "# " (the letter
        // then a blank), and a background cell becomes the background character twice. For
        // example, "@   @ " becomes "# ....# ".
        for (qsizetype i = 0; i < row.size(); i += 2)
            dotted += row[i] == '@' ? QStringLiteral("# ") : QStringLiteral("..");
        expected.append(dotted);
    }
    EXPECT_EQ(BoxRows(*Form), expected);

    // An empty background character draws as a blank, and is saved as one.
    Form->EditCharBG->clear();
    Form->EditChar->setText(QStringLiteral("@"));
    EXPECT_EQ(BoxRows(*Form), plain);
    EXPECT_EQ(Form->EditCharBG->text(), QString());
    // The edit stays empty, but the stored background character is a single blank, which draws
    // exactly as the default does.
    EXPECT_EQ(Form->TextCharBG, QStringLiteral(" "));

    // An empty letter character leaves one blank a letter pixel.
    Form->EditChar->clear();
    const QStringList empty = BoxRows(*Form);
    ASSERT_EQ(empty.size(), plain.size());
    // Each letter cell shrinks from two characters to one blank. A row 10 pixels wide holding 3
    // letter pixels is 20 - 3 = 17 characters long.
    for (qsizetype i = 0; i < empty.size(); ++i)
        EXPECT_EQ(empty[i].size(), 2 * width - plain[i].count('@'));

    Form->close();
    // Closing writes the settings with CRLF lines: TextChar is empty and TextCharBG is one blank.
    EXPECT_TRUE(ReadFile(Form->SettingsFileName()).contains("TextChar=\r\nTextCharBG= \r\n"));
}

TEST_F(TextPage, PickingAModeRendersAndKeepsIt) {
    Type(*Form, QStringLiteral("Hi"));
    const QStringList one = BoxRows(*Form);
    Pick(*Form, 1);
    EXPECT_EQ(Form->TextType, 1);
    const QStringList rows = BoxRows(*Form);
    // Mode 1 must match an independent RowStep render and differ from mode 0.
    EXPECT_EQ(rows, Drawn(*Form, tg::BannerMode::RowStep));
    EXPECT_NE(rows, one);

    // A selection made from code is no pick: nothing renders, nothing is kept.
    Form->cmbTextType->setCurrentIndex(2);
    // A change made from code neither stores the mode nor renders anything.
    EXPECT_EQ(Form->TextType, 1);
    EXPECT_EQ(BoxRows(*Form), rows);
    Pick(*Form, 2);
    EXPECT_EQ(Form->TextType, 2);
    EXPECT_EQ(BoxRows(*Form), Drawn(*Form, tg::BannerMode::ColStep));
}

// Two picks of mode 3 in a row give different rows. A fresh window on the same folder, given the
// same inputs, reproduces the first result, so the random choices begin the same way in each new
// window and move on with each render.
TEST_F(TextPage, RandomIsTheSameInEveryRunAndDiffersBetweenRenders) {
    Type(*Form, QStringLiteral("Hi"));
    Pick(*Form, 3);
    const QStringList first = BoxRows(*Form);
    Pick(*Form, 3);
    const QStringList second = BoxRows(*Form);
    EXPECT_NE(first, second);

    // The second window is never shown; Type activates it, so it can take the focus.
    TForm1 other(Folder.path());
    Type(other, QStringLiteral("Hi"));
    Pick(other, 3);
    EXPECT_EQ(BoxRows(other), first);
}

TEST_F(TextPage, CommandDrawsTheRowsOfTheBox) {
    struct Case {
        int Mode;
        const char* Name;
        int Points;
        bool Bold;
        const char* Letter;
        const char* Background;
    };
    // Random first: the window has drawn no random banner yet.
    const Case cases[] = {
        {3, "random", 8, false, "@", " "}, {0, "one", 8, false, "@", " "},
        {0, "one", 16, true, "#", "."},    {1, "row", 12, false, "@", " "},
        {2, "col", 10, false, "@", "-"},
    };
    // The mode indices 0, 1, 2 and 3 map to the command's mode names "one", "row", "col" and
    // "random". Each case configures the window and the command alike, and the command's standard
    // output must equal the box rows as LinesToBytes encodes them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The font is set directly on the banner. No --font is passed, so the command's default
        // family has to draw the same rows as Courier New at this size.
        Form->Banner.Font = QFont(QStringLiteral("Courier New"), c.Points);
        Form->Banner.Font.setBold(c.Bold);
        Form->EditChar->setText(QLatin1String(c.Letter));
        Form->EditCharBG->setText(QLatin1String(c.Background));
        Type(*Form, QStringLiteral("Tg 42"));
        // Type renders in the previous mode, and Pick then renders again in the chosen one, so the
        // box ends in c.Mode.
        Pick(*Form, c.Mode);

        QStringList arguments = {QStringLiteral("Tg 42"),    QStringLiteral("--size"),
                                 QString::number(c.Points),  QStringLiteral("--mode"),
                                 QLatin1String(c.Name),      QStringLiteral("--char"),
                                 QLatin1String(c.Letter),    QStringLiteral("--background-char"),
                                 QLatin1String(c.Background)};
        if (c.Bold)
            arguments.append(QStringLiteral("--bold"));
        const ConverterRun run = RunBanner(arguments);
        ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
        EXPECT_EQ(run.Out, tg::LinesToBytes(BoxRows(*Form)));
        EXPECT_EQ(run.Err, QByteArray());
    }
}

TEST_F(TextPage, SaveWritesTheBoxAsRichText) {
    Form->EditCharBG->setText(QStringLiteral("."));
    Type(*Form, QStringLiteral("Hi"));
    QStringList rows = BoxRows(*Form);
    // A line typed by hand goes into the file too.
    QTextCursor cursor(Form->RichEditText->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral("\nby hand"));
    rows.append(QStringLiteral("by hand"));

    const QString saves = QDir(Path(QStringLiteral("saves"))).absolutePath();
    QString offered;
    // Accepting without changes records what the dialog offers by default: the saves folder and
    // ascii.rtf.
    Dialogs->Then([&](QDialog& dialog) {
        auto& files = dynamic_cast<QFileDialog&>(dialog);
        offered = Offered(files);
        static_cast<QDialog&>(files).accept();
        return files.result();
    });
    Form->ButtonSaveText->click();
    EXPECT_EQ(offered, saves + QStringLiteral("/ascii.rtf"));
    const QString path = saves + QStringLiteral("/ascii.rtf");
    const QByteArray rtf = ReadFile(path);
    EXPECT_TRUE(rtf.startsWith("{\\rtf1")) << rtf.left(100).toStdString();
    EXPECT_TRUE(rtf.contains("Courier New"));
    EXPECT_TRUE(rtf.contains("\\fs16"));
    // There is one "\par\r\n" per row, the typed line included.
    EXPECT_EQ(rtf.count("\\par\r\n"), rows.size());
    EXPECT_EQ(UnrtfLines(path), rows);

    // The same inputs through the command give the same file.
    const ConverterRun run =
        RunBanner({QStringLiteral("Hi"), QStringLiteral("--background-char"), QStringLiteral("."),
                   QStringLiteral("-o"), Path(QStringLiteral("command.rtf"))});
    ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
    // The command must write the same bytes, apart from the typed line it never saw.
    QByteArray withoutHand = rtf;
    withoutHand.replace("by hand\\par\r\n", "");
    EXPECT_EQ(ReadFile(Path(QStringLiteral("command.rtf"))), withoutHand);

    // The next render discards the typed line; the dialog then offers the
    // last path.
    Type(*Form, QStringLiteral("Hi!"));
    EXPECT_FALSE(BoxRows(*Form).contains(QStringLiteral("by hand")));
    Dialogs->Then([&](QDialog& dialog) {
        auto& files = dynamic_cast<QFileDialog&>(dialog);
        offered = Offered(files);
        return Accept(files, saves + QStringLiteral("/again.rtf"));
    });
    Form->ButtonSaveText->click();
    EXPECT_EQ(offered, path);
    EXPECT_EQ(UnrtfLines(saves + QStringLiteral("/again.rtf")), BoxRows(*Form));
    EXPECT_TRUE(Dialogs->Errors.isEmpty());
    EXPECT_EQ(Dialogs->Unexpected, 0);
}

// The type follows a typed ".txt" or ".rtf", else the filter chosen; text is
// the rows and the credit, as the command writes them.
TEST_F(TextPage, SaveWritesTextByFilterOrExtension) {
    Type(*Form, QStringLiteral("Hi"));
    const QString saves = QDir(Path(QStringLiteral("saves"))).absolutePath();
    // Each filter names its pattern twice, as the window builds the list.
    EXPECT_EQ(Form->SaveDialog3->nameFilters(),
              (QStringList{QStringLiteral("Rich Text Files (*.rtf) (*.rtf)"),
                           QStringLiteral("TXT files (*.txt) (*.txt)")}));
    const ConverterRun rtf =
        RunBanner({QStringLiteral("Hi"), QStringLiteral("-f"), QStringLiteral("rtf")});
    ASSERT_TRUE(rtf.Out.startsWith("{\\rtf1"));
    const ConverterRun command =
        RunBanner({QStringLiteral("Hi"), QStringLiteral("-f"), QStringLiteral("txt")});
    ASSERT_EQ(command.Status, 0) << command.Err.toStdString();
    ASSERT_TRUE(
        command.Out.endsWith("Created with Tessaglyph 1.72\r\nhttps://tessaglyph.org\r\n\r\n"));
    // Each file name is prefixed with the filter index. For example, filter 1 with "chosen" saves
    // "1chosen", which has no extension and is written as text because filter 1 is TXT.
    // "typed.txt" under filter 0 is text because a typed extension wins over the filter.
    // "other.ext" follows the filter.
    const struct {
        int Filter;
        const char* Name;
        bool Text;
    } cases[] = {
        {0, "typed.txt", true},   {1, "typed.rtf", false}, {1, "chosen", true},
        {0, "chosen.rtf", false}, {1, "other.ext", true},  {0, "other.ext", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString file =
            saves + QStringLiteral("/") + QString::number(c.Filter) + QLatin1String(c.Name);
        // The answer captures c and file by reference; it runs within the same iteration, while
        // both are still alive.
        Dialogs->Then([&](QDialog& dialog) {
            auto& files = dynamic_cast<QFileDialog&>(dialog);
            files.selectNameFilter(files.nameFilters().value(c.Filter));
            files.selectFile(file);
            return Accept(files, file);
        });
        Form->ButtonSaveText->click();
        // Text output must match the command's -f txt bytes, rows and credit included, and RTF
        // must match -f rtf.
        EXPECT_EQ(ReadFile(file), c.Text ? command.Out : rtf.Out);
    }
    EXPECT_TRUE(Dialogs->Errors.isEmpty()) << Dialogs->Errors.join('|').toStdString();
}

TEST_F(TextPage, EmptyBannerCancelAndFailure) {
    // An empty banner is a valid document without text.
    Type(*Form, QString());
    Dialogs->Then([&](QDialog& dialog) {
        return Accept(dynamic_cast<QFileDialog&>(dialog), Path(QStringLiteral("saves/empty.rtf")));
    });
    Form->ButtonSaveText->click();
    const QByteArray empty = ReadFile(Path(QStringLiteral("saves/empty.rtf")));
    EXPECT_TRUE(empty.startsWith("{\\rtf1"));
    EXPECT_TRUE(empty.trimmed().endsWith('}'));
    EXPECT_FALSE(empty.contains("\\par\r\n"));
    int status = -1;
    EXPECT_EQ(UnrtfLines(Path(QStringLiteral("saves/empty.rtf")), &status), QStringList());
    EXPECT_EQ(status, 0);

    // Cancel writes nothing.
    Type(*Form, QStringLiteral("x"));
    // The list of files in saves is taken before the cancelled save so it can be compared after.
    const QStringList before = QDir(Path(QStringLiteral("saves"))).entryList(QDir::Files);
    Dialogs->Cancel();
    Form->ButtonSaveText->click();
    EXPECT_EQ(QDir(Path(QStringLiteral("saves"))).entryList(QDir::Files), before);

    // A path that cannot be created is reported, and nothing is written.
    const QString missing = Path(QStringLiteral("missing/banner.rtf"));
    Dialogs->Then(
        [&](QDialog& dialog) { return Accept(dynamic_cast<QFileDialog&>(dialog), missing); });
    Form->ButtonSaveText->click();
    EXPECT_EQ(Dialogs->Errors, QStringList{QStringLiteral("Cannot create file ") + missing});
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("missing"))));
    // The box is left as it was.
    EXPECT_FALSE(BoxRows(*Form).isEmpty());
}

// Every bad invocation must print nothing on standard output and exactly one line on standard
// error, prefixed with the program name. Usage errors exit 2, and a file that cannot be written
// exits 1.
TEST(BannerCommand, BadOptionsGiveOneLineAndAFailingStatus) {
    const struct {
        QStringList Arguments;
        int Status;
    } cases[] = {
        {{}, 2},
        {{QStringLiteral("Hi"), QStringLiteral("--mode"), QStringLiteral("diagonal")}, 2},
        {{QStringLiteral("Hi"), QStringLiteral("--size"), QStringLiteral("0")}, 2},
        {{QStringLiteral("Hi"), QStringLiteral("--size"), QStringLiteral("big")}, 2},
        {{QStringLiteral("Hi"), QStringLiteral("--char"), QStringLiteral("ab")}, 2},
        {{QStringLiteral("Hi"), QStringLiteral("-f"), QStringLiteral("jpg")}, 2},
        {{QStringLiteral("Hi"), QStringLiteral("--font")}, 2},
        {{QStringLiteral("Hi"), QStringLiteral("--shout")}, 2},
        {{QStringLiteral("-"), QStringLiteral("-")}, 2},
        {{QStringLiteral("Hi"), QStringLiteral("-o"), QStringLiteral("/nonexistent/x.rtf")}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Arguments.join(' ').toStdString());
        const ConverterRun run = RunBanner(c.Arguments);
        EXPECT_EQ(run.Status, c.Status);
        EXPECT_TRUE(run.Out.isEmpty());
        EXPECT_TRUE(run.Err.startsWith("tessaglyph-banner: ")) << run.Err.toStdString();
        EXPECT_EQ(run.Err.count('\n'), 1) << run.Err.toStdString();
    }
    // After "--" a text may start with "-".
    const ConverterRun dash = RunBanner({QStringLiteral("--"), QStringLiteral("-5")});
    EXPECT_EQ(dash.Status, 0) << dash.Err.toStdString();
    EXPECT_GT(dash.Out.count('\n'), 3);
    // --help exits 0 and lists --background-char on standard output.
    const ConverterRun help = RunBanner({QStringLiteral("--help")});
    EXPECT_EQ(help.Status, 0);
    EXPECT_TRUE(help.Out.contains("--background-char"));
}

TEST(BannerCommand, AnyScriptAndABlockLetter) {
    // Greek, Cyrillic and Chinese letters come from the installed fonts that
    // have them: each draws differently (a missing glyph would draw the same
    // box for all three), and the rows carry the letter character.
    QStringList drawn;
    for (const QString& text :
         {QStringLiteral(u"Ω"), QStringLiteral(u"Ж"), QStringLiteral(u"字")}) {
        SCOPED_TRACE(text.toStdString());
        const ConverterRun run = RunBanner({text, QStringLiteral("--char"), QStringLiteral(u"█"),
                                            QStringLiteral("--size"), QStringLiteral("16")});
        ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
        const QString rows = QString::fromUtf8(run.Out);
        // Decoding and re-encoding give back the same bytes only when the output is valid UTF-8.
        EXPECT_EQ(rows.toUtf8(), run.Out); // the rows are UTF-8
        EXPECT_TRUE(rows.contains(QStringLiteral(u"█"))) << run.Out.toStdString();
        EXPECT_FALSE(rows.contains(QLatin1Char('?')));
        // Each script's rows must differ from those drawn before them.
        EXPECT_FALSE(drawn.contains(rows));
        drawn.append(rows);
    }
    const ConverterRun rtf =
        RunBanner({QStringLiteral(u"Ωж"), QStringLiteral("--char"), QStringLiteral(u"█"),
                   QStringLiteral("-f"), QStringLiteral("rtf")});
    ASSERT_EQ(rtf.Status, 0);
    // RTF writes █ (U+2588, decimal 9608) as a Unicode escape with '?' as its fallback.
    EXPECT_TRUE(rtf.Out.contains("\\u9608?")) << rtf.Out.left(300).toStdString();
    // One character as the user sees it: a letter with its combining mark.
    const ConverterRun combined = RunBanner(
        {QStringLiteral("Hi"), QStringLiteral("--background-char"), QStringLiteral(u"e\u0301")});
    ASSERT_EQ(combined.Status, 0) << combined.Err.toStdString();
    // The background character, a letter with its combining mark, is written twice per background
    // pixel and kept whole.
    EXPECT_TRUE(QString::fromUtf8(combined.Out).contains(QStringLiteral(u"e\u0301e\u0301")));
}

TEST(BannerCommand, AnyInstalledFamilyAndANamedFallback) {
    // A named installed family in italic must draw differently from the default, at more than 10
    // lines, with nothing on standard error.
    const ConverterRun serif =
        RunBanner({QStringLiteral("Hi"), QStringLiteral("--font"), QStringLiteral("DejaVu Serif"),
                   QStringLiteral("--size"), QStringLiteral("20"), QStringLiteral("--italic")});
    const ConverterRun mono = RunBanner({QStringLiteral("Hi"), QStringLiteral("--size"),
                                         QStringLiteral("20"), QStringLiteral("--italic")});
    ASSERT_EQ(serif.Status, 0);
    EXPECT_EQ(serif.Err, QByteArray());
    EXPECT_NE(serif.Out, mono.Out);
    EXPECT_GT(serif.Out.count('\n'), 10);

    // An unknown family is not an error: the command still draws, exits 0 and names its fallback
    // on standard error.
    const ConverterRun missing = RunBanner(
        {QStringLiteral("Hi"), QStringLiteral("--font"), QStringLiteral("No Such Family 42")});
    ASSERT_EQ(missing.Status, 0);
    EXPECT_FALSE(missing.Out.isEmpty());
    EXPECT_TRUE(missing.Err.startsWith(
        "tessaglyph-banner: font family 'No Such Family 42' not found; using '"))
        << missing.Err.toStdString();
}

// The box lays out only the rows it paints, yet draws them where Qt's own
// layout of the same document does, and the mouse and the cursor keys find
// the same cells in it: for rows of one advance, drawn a visible piece at a
// time, and for rows of other characters, laid out whole.
TEST_F(TextPage, BoxDrawsAndHitsItsRowsAsQtsOwnLayout) {
    // "." and "█" give rows of one advance and rows of other characters, so both layout paths are
    // covered.
    for (const QString& background : {QStringLiteral("."), QStringLiteral(u"\u2588")}) {
        SCOPED_TRACE(background.toStdString());
        Form->EditCharBG->setText(background);
        Type(*Form, QStringLiteral("Hi!"));
        QTextDocument* document = Form->RichEditText->document();
        QAbstractTextDocumentLayout* ours = document->documentLayout();
        ASSERT_NE(qobject_cast<RowsDocumentLayout*>(ours), nullptr);
        // The clone keeps the default font and is laid out by Qt's own layout without wrapping,
        // with page width 0 and height -1, so that layout sets out the same rows unwrapped.
        std::unique_ptr<QTextDocument> copy(document->clone());
        copy->setDefaultFont(document->defaultFont());
        QTextOption option = copy->defaultTextOption();
        option.setWrapMode(QTextOption::NoWrap);
        copy->setDefaultTextOption(option);
        copy->setPageSize(QSizeF(0, -1));
        QAbstractTextDocumentLayout* qts = copy->documentLayout();
        ASSERT_GE(document->blockCount(), 5);

        const QSizeF size = qts->documentSize();
        // Both layouts must agree on the document size to within a pixel.
        EXPECT_NEAR(ours->documentSize().width(), size.width(), 1.0);
        EXPECT_NEAR(ours->documentSize().height(), size.height(), 1.0);
        const auto paint = [&](QAbstractTextDocumentLayout* layout) {
            // Both layouts paint onto a white image of Qt's size, in black, with a clip covering
            // the whole document.
            QImage image(size.toSize(), QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            QAbstractTextDocumentLayout::PaintContext context;
            context.palette.setColor(QPalette::Text, Qt::black);
            context.clip = QRectF(QPointF(0, 0), size);
            layout->draw(&painter, context);
            return image;
        };
        const QImage drawn = paint(ours);
        const QImage expected = paint(qts);
        // dark counts the pixels that are dark in Qt's image. differing counts the pixels whose
        // gray levels differ by more than 64. At most 1% of the dark count may differ: 5000 dark
        // pixels allow 50.
        qsizetype dark = 0, differing = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) {
                const int a = qGray(drawn.pixel(x, y)), b = qGray(expected.pixel(x, y));
                dark += b < 128;
                differing += std::abs(a - b) > 64;
            }
        EXPECT_GT(dark, 100);
        EXPECT_LE(differing, dark / 100);

        const QString& row = document->begin().text();
        // The first, middle and last blocks are checked for their top edge and for hits.
        for (const int line : {0, document->blockCount() / 2, document->blockCount() - 1}) {
            const QRectF rect = qts->blockBoundingRect(copy->findBlockByNumber(line));
            EXPECT_NEAR(ours->blockBoundingRect(document->findBlockByNumber(line)).top(),
                        rect.top(), 0.5);
            for (const int column : {0, 3, int(row.size()) / 2, int(row.size()) - 1}) {
                // x lies at column + 0.4 of the average cell width, just left of the cell's
                // centre. With a row of 60 characters 600 wide, column 3 gives left + 34.
                const QPointF point(rect.left() + (column + 0.4) * size.width() / row.size(),
                                    rect.center().y());
                EXPECT_EQ(ours->hitTest(point, Qt::FuzzyHit), qts->hitTest(point, Qt::FuzzyHit))
                    << line << " " << column;
            }
        }
        QTextCursor cursor(document);
        // Moving down from column 5 of block 1 must land on column 5 of block 2.
        cursor.setPosition(document->findBlockByNumber(1).position() + 5);
        cursor.movePosition(QTextCursor::Down);
        EXPECT_EQ(cursor.position(), document->findBlockByNumber(2).position() + 5);
    }
}

using TextPageStart = ShellTest;

TEST_F(TextPageStart, StoredCharactersAndModeAreShownAndDrawn) {
    // The stored settings use CRLF lines and select characters "#" and "." and mode 2.
    WriteBytes(SettingsPath(), "[Options]\r\nfirstStart=0\r\nTextChar=#\r\nTextCharBG=.\r\n"
                               "textType=2\r\n");
    const auto form = Launch();
    EXPECT_EQ(form->EditChar->text(), QStringLiteral("#"));
    EXPECT_EQ(form->EditCharBG->text(), QStringLiteral("."));
    EXPECT_EQ(form->cmbTextType->currentIndex(), 2);
    const QString all = BoxRows(*form).join(QString());
    // The rows hold "A " cells and ".." background cells but no '#'. In this mode the background
    // cells use the stored character and the letter cells do not.
    EXPECT_TRUE(all.contains(QLatin1String("A "))) << all.left(80).toStdString();
    EXPECT_TRUE(all.contains(QLatin1String("..")));
    EXPECT_FALSE(all.contains('#'));
}

TEST_F(TextPageStart, ModeOutOfRangeDrawsOneCharAndIsKept) {
    // Mode 7 is outside the list. The list shows index 0, the box is drawn as in mode 0 with "@ "
    // cells, and 7 is kept and written back on close.
    WriteBytes(SettingsPath(), "[Options]\r\nfirstStart=0\r\ntextType=7\r\n");
    auto form = Launch();
    EXPECT_EQ(form->TextType, 7);
    EXPECT_EQ(form->cmbTextType->currentIndex(), 0);
    const QStringList rows = BoxRows(*form);
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(QString(rows.join(QString())).remove(QStringLiteral("@ ")).trimmed(), QString());
    form->close();
    EXPECT_TRUE(ReadBytes(SettingsPath()).contains("textType=7\r\n"));
}

TEST_F(TextPageStart, LanguageSwitchShowsTheModeTheBannerIsDrawnIn) {
    SkipFirstRun();
    CopyLanguages({QStringLiteral("Russian"), QStringLiteral("English")});
    const auto form = Launch();
    Type(*form, QStringLiteral("Hi"));
    Pick(*form, 1);
    const QStringList rows = BoxRows(*form);
    // Switching the language keeps mode 1 shown and stored, and leaves the box as it was.
    form->MLangRussian->trigger();
    EXPECT_EQ(form->cmbTextType->currentIndex(), 1);
    EXPECT_EQ(form->TextType, 1);
    EXPECT_EQ(BoxRows(*form), rows);
    // The next render keeps drawing in the mode shown.
    Type(*form, QStringLiteral("Hi"));
    // Rendering again with the same text and a new letter character still gives the earlier rows,
    // so the drawing stays in the mode shown.
    form->EditChar->setText(QStringLiteral("%"));
    EXPECT_EQ(BoxRows(*form), rows);
    form->MLangEnglish->trigger();
    // Back in English, the list shows mode 1 under its English label.
    EXPECT_EQ(form->cmbTextType->currentText(), QStringLiteral("row step"));
}
