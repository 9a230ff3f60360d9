// Files that are no regular files, and files of many blank lines, where the
// window reads its settings, its language and the editor's drawings; and
// saves that must write a file in place.
#include "app/IniFile.h"
#include "common/AppError.h"
#include "common/SafeFile.h"
#include "tests/ShellSupport.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A named pipe with no writer: opening it for reading would wait forever.
QString MakeFifo(const QString& path) {
    EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
    return path;
}

} // namespace

using SpecialFilesTest = ShellTest;

TEST_F(SpecialFilesTest, IniReadersDoNotOpenWhatIsNoRegularFile) {
    QDir(Folder.path()).mkdir(QStringLiteral("folder.ini"));
    const struct {
        QString Path;
        const char* Why;
    } cases[] = {
        {MakeFifo(Folder.filePath("pipe.ini")), "is not a regular file"},
        {QStringLiteral("/dev/zero"), "is not a regular file"},
        {Folder.filePath("folder.ini"), "is not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path.toStdString());
        IniFile ini(c.Path);
        EXPECT_EQ(ini.Problem(), c.Path + QLatin1Char(' ') + QLatin1String(c.Why));
        EXPECT_EQ(ini.ReadString(QStringLiteral("Options"), QStringLiteral("Language"),
                                 QStringLiteral("default")),
                  "default");
        // Never written either: what it is stays.
        ini.WriteString(QStringLiteral("Options"), QStringLiteral("Language"), QStringLiteral("x"));
        EXPECT_THROW(ini.UpdateFile(), tg::AppError);
    }
    EXPECT_TRUE(QFileInfo(Folder.filePath("pipe.ini")).isFile() == false);
}

TEST_F(SpecialFilesTest, TheWindowStartsWithDefaultsWhenTheSettingsOrLanguageAreAPipe) {
    MakeFifo(SettingsPath());
    QDir(Folder.path()).mkpath(QStringLiteral("language"));
    MakeFifo(LanguagePath(QStringLiteral("English")));
    auto form = std::make_unique<TForm1>(Folder.path());
    form->FirstStart = false;
    form->show();
    EXPECT_EQ(form->LanguageName, "English");
    EXPECT_EQ(form->CanvasWidth, 100);
    const QString message = form->StatusBar1->currentMessage();
    EXPECT_TRUE(message.contains(QStringLiteral("is not a regular file"))) << message.toStdString();
    // The pipe is left as it is at close.
    form->close();
    EXPECT_FALSE(QFileInfo(SettingsPath()).isFile());
}

TEST_F(SpecialFilesTest, EditorLoadOfAPipeIsRefusedWithAMessage) {
    SkipFirstRun();
    auto form = Launch();
    const QString pipe = MakeFifo(Folder.filePath("drawing.txt"));
    Dialogs->Then([pipe](QDialog& dialog) {
        auto& files = dynamic_cast<QFileDialog&>(dialog);
        files.selectFile(pipe);
        static_cast<QDialog&>(files).accept();
        return files.result();
    });
    form->ButtonEditorLoad->click();
    ASSERT_EQ(Dialogs->Errors.size(), 1);
    EXPECT_EQ(Dialogs->Errors.front(),
              QStringLiteral("Cannot open file %1: it is not a regular file")
                  .arg(QDir::toNativeSeparators(pipe)));
}

TEST_F(SpecialFilesTest, BlankLinesCostNothingAndLongRunsAreWrittenAsOne) {
    // Runs of blank lines, as LF: a short run is kept (with CR LF), a long one
    // becomes one line; the keys around them read and write as before.
    const QString path = Folder.filePath("blank.ini");
    WriteBytes(path, "[Options]\n" + QByteArray(3, '\n') + "a=1\n" + QByteArray(500000, '\n') +
                         "[Other]\nb=2\n" + QByteArray(200, '\n'));
    IniFile ini(path);
    EXPECT_EQ(ini.ReadString(QStringLiteral("Options"), QStringLiteral("a"), QString()), "1");
    EXPECT_EQ(ini.ReadString(QStringLiteral("Other"), QStringLiteral("b"), QString()), "2");
    ini.WriteString(QStringLiteral("Options"), QStringLiteral("c"), QStringLiteral("3"));
    ini.UpdateFile();
    EXPECT_EQ(ReadBytes(path), "[Options]\r\n\r\n\r\n\r\na=1\r\nc=3\r\n\r\n[Other]\r\nb=2\r\n\r\n");
}

TEST_F(SpecialFilesTest, AStoppedInPlaceSaveIsOfferedBackAtStart) {
    // A copy of the earlier content left in the cache folder, as a save
    // stopped half-way leaves it.
    QTemporaryDir cache;
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    const QString target = Folder.filePath("page.htm");
    WriteBytes(target, "<HTML>half");
    QDir().mkpath(tg::UnfinishedFolder());
    WriteBytes(tg::UnfinishedFolder() + "/1-a.copy", "the earlier page");
    WriteBytes(tg::UnfinishedFolder() + "/1-a.target", target.toUtf8());
    WriteBytes(tg::UnfinishedFolder() + "/2-b.copy", "another");
    WriteBytes(tg::UnfinishedFolder() + "/2-b.target", Folder.filePath("other.htm").toUtf8());
    ASSERT_EQ(tg::UnfinishedWrites().size(), 2u);
    SkipFirstRun();
    QStringList asked;
    for (const int answer : {int(QMessageBox::Yes), int(QMessageBox::No)}) {
        Dialogs->Then([&asked, answer](QDialog& dialog) {
            asked.append(dynamic_cast<QMessageBox&>(dialog).text());
            return answer;
        });
    }
    auto form = Launch();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_TRUE(asked.front().contains(QDir::toNativeSeparators(target)));
    EXPECT_EQ(ReadBytes(target), "the earlier page");
    EXPECT_FALSE(QFileInfo::exists(Folder.filePath("other.htm")));
    EXPECT_TRUE(tg::UnfinishedWrites().empty());
    qunsetenv("XDG_CACHE_HOME");
}

// As another user, in a folder that user may not write to, a file the user
// may write is written in place; when its new content does not fit (a file
// size limit stands for a full disk) the old file stays as it was, the
// command says so, and no copy is left behind.
TEST_F(SpecialFilesTest, AnInPlaceSaveThatDoesNotFitLeavesTheOldFile) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to prepare another user's folder";
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    const QString prlimit = QStandardPaths::findExecutable(QStringLiteral("prlimit"));
    const passwd* nobody = ::getpwnam("nobody");
    if (setpriv.isEmpty() || prlimit.isEmpty() || nobody == nullptr)
        GTEST_SKIP() << "no setpriv, prlimit or user nobody";
    ASSERT_EQ(::chmod(QFile::encodeName(Folder.path()).constData(), 0755), 0);
    QTemporaryDir cache;
    ASSERT_EQ(::chown(QFile::encodeName(cache.path()).constData(), nobody->pw_uid, nobody->pw_gid),
              0);
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    const QString input = Folder.filePath("in.png");
    ASSERT_TRUE(picture.save(input));
    const QString out = Folder.filePath("out.htm");
    const QByteArray old = QByteArray(2000, 'o');
    WriteBytes(out, old);
    ASSERT_EQ(::chown(QFile::encodeName(out).constData(), nobody->pw_uid, nobody->pw_gid), 0);
    const auto run = [&](int limit) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), cache.path());
        environment.insert(QStringLiteral("HOME"), cache.path());
        process.setProcessEnvironment(environment);
        process.start(prlimit,
                      {QStringLiteral("--fsize=%1").arg(limit), setpriv,
                       QStringLiteral("--reuid=%1").arg(nobody->pw_uid),
                       QStringLiteral("--regid=%1").arg(nobody->pw_gid),
                       QStringLiteral("--clear-groups"),
                       QStringLiteral(TESSAGLYPH_BINARY_DIR "/tessaglyph-convert"), input,
                       QStringLiteral("--width"), QStringLiteral("40"), QStringLiteral("-o"), out});
        EXPECT_TRUE(process.waitForFinished(60000));
        return std::make_pair(process.exitCode(),
                              QString::fromUtf8(process.readAllStandardError()));
    };
    const auto [status, err] = run(3000);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(err.contains(QStringLiteral("not enough space on the disk"))) << err.toStdString();
    EXPECT_EQ(ReadBytes(out), old);
    EXPECT_TRUE(QDir(cache.path() + "/tessaglyph/unfinished").isEmpty());
    // With room, the new content, and again nothing left behind.
    const auto [written, writtenErr] = run(100000000);
    EXPECT_EQ(written, 0) << writtenErr.toStdString();
    EXPECT_TRUE(ReadBytes(out).startsWith("<HTML>"));
    EXPECT_TRUE(QDir(cache.path() + "/tessaglyph/unfinished").isEmpty());
}
