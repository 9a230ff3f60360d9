// The profile-format reader and writer, and the settings file that the window
// reads on start and writes on close.
#include "app/FormAbout.h"
#include "app/IniFile.h"
#include "common/AppError.h"
#include "tests/ShellSupport.h"

#include "app/CharGrid.h"
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTextEdit>
#include <pwd.h>
#include <unistd.h>

namespace {

// Returns the whole file, or empty bytes when it cannot be opened, so a missing or unreadable file
// shows up as a failed comparison rather than an error.
QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed ASSERT_TRUE here returns only from this helper. The calling test goes on and then fails
// on what it reads back.
void Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Each test gets a fresh temporary folder. QTemporaryDir removes it when the fixture is destroyed,
// so files never leak from one test into another.
class IniFileTest : public ::testing::Test {
protected:
    QString Path(const char* name = "test.ini") const {
        return Folder.filePath(QLatin1String(name));
    }
    QTemporaryDir Folder;
};

} // namespace

// The table below pins the reading rules. Section and key names match whatever their case and
// surrounding blanks. Values are trimmed unless they are wrapped in double quotes. A pair of
// single quotes is stripped, and a lone opening quote is kept. The first of two equal keys wins.
// Only the first section of a name is searched, so keys outside it or before any section give the
// default.
TEST_F(IniFileTest, ReadsValuesByTheFormatRules) {
    // Whatever its length, the expected value is its first IniFile::MaxValueLength characters, so
    // the case holds for any limit.
    const QString longValue(3000, QLatin1Char('x'));
    // Most lines end in CR LF but one ends in a bare LF, and both must split. The 0xA0 bytes are
    // expected to read as U+00A0 and not to be trimmed as blanks.
    Write(Path(), "top=outside any section\r\n"
                  "[Other]\r\n"
                  "Plain=from another section\r\n"
                  "[ options ]\r\n"
                  "Plain=value\r\n"
                  "MixedCase=found\n"
                  "  Spaced  =  inner  blanks  \r\n"
                  "Quoted=\" kept blanks \"\r\n"
                  "Single='single'\r\n"
                  "Unbalanced=\"open\r\n"
                  "Empty=\r\n"
                  "Nbsp=\xA0x\xA0\r\n"
                  "Twice=first\r\n"
                  "Twice=second\r\n"
                  "Long=" +
                      longValue.toLatin1() +
                      "\r\n"
                      "[Options]\r\n"
                      "Later=second section of the same name\r\n");
    // The const reader is only read from, so every lookup below comes from the file as loaded
    // here.
    const IniFile ini(Path());
    const struct {
        const char* Key;
        QString Expected;
    } cases[] = {
        {"Plain", QStringLiteral("value")},
        {"mixedcase", QStringLiteral("found")},
        {"SPACED", QStringLiteral("inner  blanks")},
        {"Quoted", QStringLiteral(" kept blanks ")},
        {"Single", QStringLiteral("single")},
        {"Unbalanced", QStringLiteral("\"open")},
        {"Empty", QString()},
        {"Nbsp", QStringLiteral("\u00A0x\u00A0")},
        {"Twice", QStringLiteral("first")},
        {"Long", longValue.left(IniFile::MaxValueLength)},
        {"Missing", QStringLiteral("default")},
        {"top", QStringLiteral("default")},
        {"Later", QStringLiteral("default")},
    };
    // The upper-case section name must still find "[ options ]", which has inner blanks and a
    // different case.
    for (const auto& c : cases) {
        const QString value = ini.ReadString(QStringLiteral("OPTIONS"), QLatin1String(c.Key),
                                             QStringLiteral("default"));
        EXPECT_EQ(value, c.Expected) << c.Key;
    }
    // A section that is not in the file gives the caller's default, even though the key exists
    // elsewhere.
    EXPECT_EQ(
        ini.ReadString(QStringLiteral("Missing"), QStringLiteral("Plain"), QStringLiteral("d")),
        QStringLiteral("d"));
}

TEST_F(IniFileTest, IntegersAndBooleans) {
    // Accepted forms are an optional sign, decimal, 0x or 0X hex, and $ hex with an optional
    // minus. Hex wraps at 32 bits, so $FFFFFFFF is -1. Decimal past the int range is rejected, as
    // are hex wider than 32 bits, a bare prefix, trailing letters, fractions, the empty string and
    // a blank after the sign. Each rejection gives nullopt.
    const struct {
        const char* Text;
        std::optional<int> Expected;
    } cases[] = {
        {"16", 16},
        {"-5", -5},
        {"+7", 7},
        {"0x10", 16},
        {"0X1f", 31},
        {"$FF", 255},
        {"-$10", -16},
        {"$FFFFFFFF", -1},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"2147483648", std::nullopt},
        {"$100000000", std::nullopt},
        {"0x", std::nullopt},
        {"abc", std::nullopt},
        {"12abc", std::nullopt},
        {"1.5", std::nullopt},
        {"", std::nullopt},
        {"$", std::nullopt},
        {"- 1", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseProfileInteger(QLatin1String(c.Text)), c.Expected) << c.Text;

    Write(Path(), "[S]\r\nhex=0x10\r\nbad=abc\r\nquoted=\"12\"\r\nzero=0\r\ntwo=2\r\nempty=\r\n");
    const IniFile ini(Path());
    const QString s = QStringLiteral("S");
    // ReadInteger falls back to its default wherever the text does not parse. Here that means
    // "abc" and the empty value give 10.
    EXPECT_EQ(ini.ReadInteger(s, QStringLiteral("hex"), 10), 16);
    EXPECT_EQ(ini.ReadInteger(s, QStringLiteral("bad"), 10), 10);
    // The quotes come off before parsing, so "\"12\"" gives 12.
    EXPECT_EQ(ini.ReadInteger(s, QStringLiteral("quoted"), 10), 12);
    EXPECT_EQ(ini.ReadInteger(s, QStringLiteral("empty"), 10), 10);
    // ReadBool is false for zero and true for any other number, including 2. Text that does not
    // parse, or a missing key, gives the default.
    EXPECT_FALSE(ini.ReadBool(s, QStringLiteral("zero"), true));
    EXPECT_TRUE(ini.ReadBool(s, QStringLiteral("two"), false));
    EXPECT_TRUE(ini.ReadBool(s, QStringLiteral("bad"), true));
    EXPECT_FALSE(ini.ReadBool(s, QStringLiteral("missing"), false));
}

// The expected bytes show several write rules. Untouched lines, comments included, keep their
// text, and every line end becomes CR LF. A rewritten key takes the spelling it was given ("name")
// in its old place. A new key goes after the section's last key, ahead of the blank line. A new
// section is added at the end of the file.
TEST_F(IniFileTest, WritesOnlyTheKeysItIsGiven) {
    Write(Path(), "; notes stay\n"
                  "[First]\n"
                  "Keep = as it was \n"
                  "Name=old\n"
                  "\n"
                  "[Second]\r\n"
                  "other=1\r\n");
    // Writes only change the copy in memory; nothing reaches the disk until UpdateFile.
    IniFile ini(Path());
    ini.WriteString(QStringLiteral("FIRST"), QStringLiteral("name"), QStringLiteral("new"));
    ini.WriteInteger(QStringLiteral("First"), QStringLiteral("Added"), -3);
    ini.WriteBool(QStringLiteral("Third"), QStringLiteral("Flag"), true);
    // CR and LF each become a space, so "a\r\nb=c" stays on one line as "a  b=c". It cannot start
    // a new key.
    ini.WriteString(QStringLiteral("Second"), QStringLiteral("Broken"), QStringLiteral("a\r\nb=c"));
    ini.UpdateFile();
    EXPECT_EQ(Read(Path()), QByteArray("; notes stay\r\n"
                                       "[First]\r\n"
                                       "Keep = as it was \r\n"
                                       "name=new\r\n"
                                       "Added=-3\r\n"
                                       "\r\n"
                                       "[Second]\r\n"
                                       "other=1\r\n"
                                       "Broken=a  b=c\r\n"
                                       "[Third]\r\n"
                                       "Flag=1\r\n"));

    // A file that does not exist yet is created with only what was written to it.
    IniFile created(Path("new.ini"));
    created.WriteString(QStringLiteral("Options"), QStringLiteral("Language"),
                        QStringLiteral("English"));
    created.UpdateFile();
    EXPECT_EQ(Read(Path("new.ini")), QByteArray("[Options]\r\nLanguage=English\r\n"));
}

TEST_F(IniFileTest, ReadsFollowTheWritesAsTheWrittenFileReads) {
    Write(Path(), "top=before any section\n"
                  "[A]\n"
                  "a1=1\n"
                  "A2 = 2\n"
                  "\n"
                  "[B]\n"
                  "b1=1\n"
                  "[a]\n"
                  "a1=duplicate section\n"
                  "[C]\n"
                  "c1=1\n"
                  "c1=second of the key\n");
    IniFile ini(Path());
    const auto S = [](const char* text) { return QString::fromLatin1(text); };
    // This read happens before any write and finds the first of the two c1 lines.
    EXPECT_EQ(ini.ReadString(S("c"), S("C1"), S("-")), "1");
    // New keys in the middle move every later line; names in other cases,
    // names that read back as others and new sections.
    ini.WriteString(S("A"), S("a3"), S("3"));
    // "b" matches the existing [B] section, so B2 is added under it rather than in a new section.
    ini.WriteString(S("b"), S("B2"), S("2"));
    // This replaces the "A2 = 2" line in place rather than adding a second key.
    ini.WriteString(S("A"), S("a2"), S("two"));
    ini.WriteString(S("C"), S("c2=x"), S("y"));
    ini.WriteString(S("C"), S(" c3 "), S("3"));
    ini.WriteString(S("B"), S("[b3"), S("3"));
    ini.WriteString(S("D]"), S("d1"), S("1"));
    ini.WriteString(S("E"), S("e1"), S("1"));
    ini.WriteString(S("A"), S("a4"), S("4"));
    ini.UpdateFile();
    const IniFile again(Path());
    // These are all the names the writes could read back as, plus "none" as a miss. That gives 9 ×
    // 17 = 153 pairs, each compared between the reader in memory and a fresh reader of the written
    // file.
    const char* sections[] = {"A", "a", "B", "C", "D", "D]", "E", "b3=3", "none"};
    const char* keys[] = {"top", "a1", "a2",   "A2", "a3",   "a4", "b1", "b2",  "[b3",
                          "c1",  "c2", "c2=x", "c3", " c3 ", "d1", "e1", "none"};
    for (const char* section : sections) {
        for (const char* key : keys) {
            SCOPED_TRACE(testing::Message() << section << " / " << key);
            EXPECT_EQ(ini.ReadString(S(section), S(key), S("-")),
                      again.ReadString(S(section), S(key), S("-")));
        }
    }
    // A1 comes from the first [A] section, not from the later [a] duplicate.
    EXPECT_EQ(again.ReadString(S("A"), S("a1"), S("-")), "1");
    EXPECT_EQ(again.ReadString(S("A"), S("a2"), S("-")), "two");
    EXPECT_EQ(again.ReadString(S("A"), S("a4"), S("-")), "4");
    EXPECT_EQ(again.ReadString(S("B"), S("b2"), S("-")), "2");
    EXPECT_EQ(again.ReadString(S("C"), S("c1"), S("-")), "1");
    // The written line "c2=x=y" splits at its first '=', so the reread key is c2 with the value
    // "x=y".
    EXPECT_EQ(again.ReadString(S("C"), S("c2"), S("-")), "x=y");
    EXPECT_EQ(again.ReadString(S("C"), S("c3"), S("-")), "3");
    EXPECT_EQ(again.ReadString(S("E"), S("e1"), S("-")), "1");
}

TEST_F(IniFileTest, KeepsTheFilesEncoding) {
    // The system's 8-bit text: every byte comes back as it was.
    Write(Path("cp.ini"), "[S]\r\nname=caf\xE9 \x80\x81\r\n");
    IniFile cp(Path("cp.ini"));
    EXPECT_EQ(cp.ReadString(QStringLiteral("S"), QStringLiteral("name"), QString()),
              QStringLiteral("caf\u00E9 \u20AC\u0081"));
    // The new character fits the code page, so it is written as one byte, and the earlier line
    // keeps its bytes.
    cp.WriteString(QStringLiteral("S"), QStringLiteral("more"), QStringLiteral("\u00FC"));
    cp.UpdateFile();
    EXPECT_EQ(Read(Path("cp.ini")), QByteArray("[S]\r\nname=caf\xE9 \x80\x81\r\nmore=\xFC\r\n"));

    // UTF-8 when valid, with its byte-order mark skipped and kept.
    Write(Path("utf8.ini"), "\xEF\xBB\xBF[S]\r\nname=\xD0\xA4\xD0\xB0\xD0\xB9\xD0\xBB\r\n");
    IniFile utf8(Path("utf8.ini"));
    EXPECT_EQ(utf8.ReadString(QStringLiteral("S"), QStringLiteral("name"), QString()),
              QStringLiteral("\u0424\u0430\u0439\u043B"));
    utf8.WriteString(QStringLiteral("S"), QStringLiteral("more"), QStringLiteral("\u00FC"));
    utf8.UpdateFile();
    EXPECT_EQ(Read(Path("utf8.ini")),
              QByteArray(
                  "\xEF\xBB\xBF[S]\r\nname=\xD0\xA4\xD0\xB0\xD0\xB9\xD0\xBB\r\nmore=\xC3\xBC\r\n"));

    // A character the code page lacks makes the whole file UTF-8, which reads
    // back as written.
    cp.WriteString(QStringLiteral("S"), QStringLiteral("TextChar"), QStringLiteral(u"█"));
    cp.UpdateFile();
    EXPECT_EQ(Read(Path("cp.ini")),
              QByteArray("[S]\r\nname=caf\xC3\xA9 \xE2\x82\xAC\xC2\x81\r\nmore=\xC3\xBC\r\n"
                         "TextChar=\xE2\x96\x88\r\n"));
    const IniFile widened(Path("cp.ini"));
    EXPECT_EQ(widened.ReadString(QStringLiteral("S"), QStringLiteral("TextChar"), QString()),
              QStringLiteral(u"█"));
    EXPECT_EQ(widened.ReadString(QStringLiteral("S"), QStringLiteral("name"), QString()),
              QStringLiteral("caf\u00E9 \u20AC\u0081"));

    // Not UTF-8: the 8-bit code page.
    Write(Path("mixed.ini"), "[S]\r\nname=\xE9t\xE9\r\n");
    const IniFile mixed(Path("mixed.ini"));
    EXPECT_EQ(mixed.ReadString(QStringLiteral("S"), QStringLiteral("name"), QString()),
              QStringLiteral("\u00E9t\u00E9"));

    // A mark and valid lines before the first invalid one: still the code page
    // throughout, the mark's bytes included, and written back byte for byte.
    Write(Path("late.ini"), "\xEF\xBB\xBF; note\r\n[S]\nok=\xD0\xA4\r\nname=\xE9t\xE9");
    // 0xD0 0xA4 would be valid UTF-8 alone, but the file as a whole is not, so it reads as two
    // characters. The last line has no line end and gains CR LF on write.
    IniFile late(Path("late.ini"));
    EXPECT_EQ(late.ReadString(QStringLiteral("S"), QStringLiteral("ok"), QString()),
              QStringLiteral("\u00D0\u00A4"));
    EXPECT_EQ(late.ReadString(QStringLiteral("S"), QStringLiteral("name"), QString()),
              QStringLiteral("\u00E9t\u00E9"));
    late.WriteString(QStringLiteral("S"), QStringLiteral("more"), QStringLiteral("\u00FC"));
    late.UpdateFile();
    EXPECT_EQ(
        Read(Path("late.ini")),
        QByteArray("\xEF\xBB\xBF; note\r\n[S]\r\nok=\xD0\xA4\r\nname=\xE9t\xE9\r\nmore=\xFC\r\n"));
}

// A folder stands at the file's path, so UpdateFile must throw tg::AppError naming that path.
TEST_F(IniFileTest, ReportsAFileItCannotWrite) {
    ASSERT_TRUE(QDir(Folder.path()).mkdir(QStringLiteral("folder.ini")));
    IniFile ini(Path("folder.ini"));
    ini.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"));
    try {
        ini.UpdateFile();
        // Reached only when UpdateFile returns without throwing.
        FAIL() << "no error";
    } catch (const tg::AppError& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Unable to write to ") + Path("folder.ini"));
    }
}

using SettingsTest = ShellTest;

TEST_F(SettingsTest, StartReadsThePreparedFile) {
    // Names are read in any case, and both hex spellings are used. "abc" for cellWidth falls back
    // to 10, the same value the close test writes when the file has none. " 20 " is trimmed, and
    // the quoted characters keep their blanks.
    WriteBytes(SettingsPath(), "[OPTIONS]\n"
                               "LANGUAGE=Russian\n"
                               "CanvasWidth=0x20\n"
                               "canvasheight=$10\n"
                               "cellWidth=abc\n"
                               "CELLHEIGHT= 20 \n"
                               "FirstStart=0\n"
                               "textchar=\"#\"\n"
                               "TextCharBG=\" \"\n"
                               "textType=2\n");
    const auto form = Launch();
    EXPECT_EQ(form->LanguageName, QStringLiteral("Russian"));
    EXPECT_EQ(form->CanvasWidth, 32);
    EXPECT_EQ(form->CanvasHeight, 16);
    EXPECT_EQ(form->CellWidth, 10);
    EXPECT_EQ(form->CellHeight, 20);
    EXPECT_FALSE(form->FirstStart);
    EXPECT_EQ(form->TextChar, QStringLiteral("#"));
    EXPECT_EQ(form->TextCharBG, QStringLiteral(" "));
    EXPECT_EQ(form->TextType, 2);
    // The values must reach the widgets too: the spin boxes, the grid's size, the edits and the
    // combo box.
    EXPECT_EQ(form->CSpinEditCanvasWidth->value(), 32);
    EXPECT_EQ(form->StringGrid1->columnCount(), 32);
    EXPECT_EQ(form->StringGrid1->rowCount(), 16);
    EXPECT_EQ(form->CSpinEditCellHeight->value(), 20);
    EXPECT_EQ(form->EditChar->text(), QStringLiteral("#"));
    EXPECT_EQ(form->EditCharBG->text(), QStringLiteral(" "));
    EXPECT_EQ(form->cmbTextType->currentIndex(), 2);
    // FirstStart=0 must mean that no dialog opens at start.
    EXPECT_TRUE(Dialogs->Opened.isEmpty()) << Dialogs->Opened.join(' ').toStdString();
}

// The nine keys are Language, firstStart, canvasWidth, canvasHeight, cellWidth, cellHeight,
// TextChar, TextCharBG and textType. Keys already in the file keep their spelling and place.
// Missing keys are added after "extra". Other sections and keys are left alone.
TEST_F(SettingsTest, CloseWritesTheNineKeysAndLeavesTheRest) {
    WriteBytes(SettingsPath(),
               "[Other]\nx=1\n\n[Options]\nLanguage=French\nextra=keep\nfirstStart=0\n");
    auto form = Launch();
    EXPECT_EQ(form->LanguageName, QStringLiteral("French"));
    // The fields are set directly, and close writes these values: 50 and 3 appear in the file
    // below.
    form->CanvasWidth = 50;
    form->TextType = 3;
    form->close();
    EXPECT_TRUE(Dialogs->Errors.isEmpty());
    // WithoutWindowState cuts off the [Window] section that a shown window adds at the end.
    EXPECT_EQ(WithoutWindowState(ReadBytes(SettingsPath())), QByteArray("[Other]\r\n"
                                                    "x=1\r\n"
                                                    "\r\n"
                                                    "[Options]\r\n"
                                                    "Language=French\r\n"
                                                    "extra=keep\r\n"
                                                    "firstStart=0\r\n"
                                                    "canvasWidth=50\r\n"
                                                    "canvasHeight=100\r\n"
                                                    "cellWidth=10\r\n"
                                                    "cellHeight=16\r\n"
                                                    "TextChar=@\r\n"
                                                    "TextCharBG= \r\n"
                                                    "textType=3\r\n"));
    // The first window is destroyed before the second one reads the file it wrote.
    form.reset();

    // The blank background character is written bare, so it comes back empty;
    // the edit stays empty and the banner's render makes the field a blank.
    form = Launch();
    // The field holds a blank while the edit shows empty text.
    EXPECT_EQ(form->TextCharBG, QStringLiteral(" "));
    EXPECT_EQ(form->EditCharBG->text(), QString());
    EXPECT_EQ(form->CanvasWidth, 50);
    EXPECT_EQ(form->TextType, 3);
}

TEST_F(SettingsTest, CharactersBeyondTheCodePageAreStoredInUtf8AndReadBack) {
    // A file of the code page (its "\xE9" is no UTF-8) takes a letter and a
    // background character it cannot hold: the whole file becomes UTF-8.
    WriteBytes(SettingsPath(), "; caf\xE9\r\n[Options]\r\nfirstStart=0\r\n");
    auto form = Launch();
    // Close writes the characters taken from these edits, as the file below shows.
    form->EditChar->setText(QStringLiteral(u"█"));
    form->EditCharBG->setText(QStringLiteral(u"░"));
    form->close();
    EXPECT_TRUE(Dialogs->Errors.isEmpty());
    const QByteArray bytes = ReadBytes(SettingsPath());
    // The earlier comment line's 0xE9 byte is re-encoded as UTF-8 along with the rest of the file.
    EXPECT_TRUE(bytes.startsWith("; caf\xC3\xA9\r\n")) << bytes.toStdString();
    EXPECT_TRUE(bytes.contains("\r\nTextChar=\xE2\x96\x88\r\nTextCharBG=\xE2\x96\x91\r\n"))
        << bytes.toStdString();
    form.reset();

    form = Launch();
    EXPECT_EQ(form->TextChar, QStringLiteral(u"█"));
    EXPECT_EQ(form->EditChar->text(), QStringLiteral(u"█"));
    EXPECT_EQ(form->EditCharBG->text(), QStringLiteral(u"░"));
    // The character read back is also the one used in the rendered text.
    EXPECT_TRUE(form->RichEditText->toPlainText().contains(QStringLiteral(u"█")));
    form->close();
    // A close with unchanged values writes the same bytes, so the file stays UTF-8.
    EXPECT_EQ(ReadBytes(SettingsPath()), bytes);
}

// SkipFirstRun keeps the first-run dialog from opening, so the only dialog seen is the error.
TEST_F(SettingsTest, UnwritableFileIsReportedOnceAndTheWindowCloses) {
    SkipFirstRun();
    auto form = Launch();
    // A folder in the settings file's place cannot be replaced by a file.
    ASSERT_TRUE(QFile::remove(SettingsPath()));
    ASSERT_TRUE(QDir().mkdir(SettingsPath()));
    // Close still returns true after the failed write: one error is shown, and the window and both
    // child forms are gone.
    EXPECT_TRUE(form->close());
    EXPECT_EQ(Dialogs->Errors, QStringList{QStringLiteral("Unable to write to ") + SettingsPath()});
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->FormAbout, nullptr);
    EXPECT_EQ(form->FormLanguage, nullptr);
}

TEST_F(SettingsTest, AFileThatCannotBeReadIsNotOverwritten) {
    const char* const name = "SettingsTest.AFileThatCannotBeReadIsNotOverwritten";
    // Root can read a file whatever its mode, so the test runs itself again as the user nobody
    // through setpriv. The gtest filter limits that run to this one test.
    if (geteuid() == 0) {
        // Root reads every file: the test runs again as an unprivileged user.
        const passwd* nobody = getpwnam("nobody");
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (nobody == nullptr || setpriv.isEmpty())
            GTEST_SKIP() << "running as root, and no user nobody or no setpriv to run as one: "
                            "root reads every file";
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The child gets /tmp for its home and temporary folder, since the unprivileged user may
        // write there, and the runtime folder is dropped from its environment.
        environment.insert(QStringLiteral("TMPDIR"), QStringLiteral("/tmp"));
        environment.insert(QStringLiteral("HOME"), QStringLiteral("/tmp"));
        environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(setpriv,
                    {QStringLiteral("--reuid=%1").arg(nobody->pw_uid),
                     QStringLiteral("--regid=%1").arg(nobody->pw_gid),
                     QStringLiteral("--clear-groups"), QCoreApplication::applicationFilePath(),
                     QStringLiteral("--gtest_filter=") + QLatin1String(name)});
        // Wait up to two minutes for the child to finish.
        ASSERT_TRUE(child.waitForFinished(120000));
        const QByteArray output = child.readAll();
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        // The child must have passed this one test, not skipped it, or the rerun proves nothing.
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
        EXPECT_FALSE(output.contains("SKIPPED")) << output.toStdString();
        return;
    }
    // Writable but not readable: what the file holds is unknown, so writing
    // the nine keys into an empty one would lose it.
    const QByteArray original = "[Options]\r\nfirstStart=0\r\ncanvasWidth=50\r\n[Mine]\r\nx=1\r\n";
    WriteBytes(SettingsPath(), original);
    // Mode 0200 lets the owner write to the file but not read it.
    ASSERT_TRUE(QFile::setPermissions(SettingsPath(), QFile::WriteOwner));
    QFile probe(SettingsPath());
    // Where such a file still opens for reading, the case cannot be set up, so the test is
    // skipped.
    if (probe.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "a file of mode 0200 is readable here";
    auto form = Launch();
    // The file could not be read, so canvasWidth is the default 100, not the 50 the file holds.
    EXPECT_EQ(form->CanvasWidth, 100);
    EXPECT_TRUE(form->close());
    EXPECT_EQ(Dialogs->Errors, QStringList{QStringLiteral("Unable to write to ") + SettingsPath()});
    // Read permission is restored only to compare the bytes, which must be unchanged.
    ASSERT_TRUE(QFile::setPermissions(SettingsPath(), QFile::ReadOwner | QFile::WriteOwner));
    EXPECT_EQ(ReadBytes(SettingsPath()), original);
}
