/*
 * Provides the harness behind the window tests. DialogScript installs a runner through
 * SetModalRunner that hands each dialog it receives to the next queued answer, and its destructor
 * clears that runner again. WindowTest::SetUp lays out the temporary folder, then creates the
 * script and then the form, so dialogs the form opens meet a script that is already in place;
 * TearDown destroys them in the reverse order. RunProgram starts a built program without display
 * variables and collects its status and both outputs. WaitUntil pumps events until a condition
 * holds or ten seconds pass.
 */
#include "tests/TestSupport.h"

#include "app/DialogSeam.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QThread>

// The runner records the dialog's object name, and the text of any critical box, before it looks
// at the queue, so errors are collected even when an answer was queued for them. With the queue
// empty, a message box gets Ok without counting as unexpected, while any other dialog is rejected
// and counted in Unexpected.
DialogScript::DialogScript() {
    SetModalRunner([this](QDialog& dialog) {
        Opened.append(dialog.objectName());
        auto* box = qobject_cast<QMessageBox*>(&dialog);
        if (box != nullptr && box->icon() == QMessageBox::Critical)
            Errors.append(box->text());
        if (Answers.empty()) {
            if (box != nullptr)
                return int(QMessageBox::Ok);
            ++Unexpected;
            return int(QDialog::Rejected);
        }
        // Answers are used strictly in order, one per dialog. Moving the front out before popping
        // keeps the function alive while it drives the dialog.
        auto answer = std::move(Answers.front());
        Answers.pop_front();
        return answer(dialog);
    });
}

// The runner captures this, so it must not stay installed once the script is destroyed.
DialogScript::~DialogScript() {
    SetModalRunner({});
}

void DialogScript::ChooseFile(const QString& path) {
    Then([path](QDialog& dialog) {
        auto& files = dynamic_cast<QFileDialog&>(dialog);
        files.selectFile(path);
        // Returning result() rather than a fixed Accepted reports whatever the dialog itself
        // settled on after its checks.
        static_cast<QDialog&>(files).accept(); // runs the dialog's own checks
        return files.result();
    });
}

void DialogScript::Cancel() {
    Then([](QDialog& dialog) {
        dialog.reject();
        return int(QDialog::Rejected);
    });
}

void WindowTest::SetUp() {
    ASSERT_TRUE(Folder.isValid());
    QDir(Folder.path()).mkdir(QStringLiteral("images"));
    QDir(Folder.path()).mkdir(QStringLiteral("saves"));
    Dialogs = std::make_unique<DialogScript>();
    Form = std::make_unique<TForm1>(Folder.path());
    Form->FirstStart = false;
    Form->show();
}

void WindowTest::TearDown() {
    // The form goes first, so the window is gone before the script clears the runner.
    Form.reset();
    Dialogs.reset();
}

QString WindowTest::WritePicture(const QString& name, const QImage& image, const char* format) {
    const QString path = Path(name);
    EXPECT_TRUE(image.save(path, format)) << path.toStdString();
    return path;
}

void WindowTest::Open(const QString& path) {
    Dialogs->ChooseFile(path);
    Form->ButtonOpenImage->click();
}

ConverterRun RunConverter(const QStringList& arguments) {
    return RunProgram(QStringLiteral("tessaglyph-convert"), arguments);
}

ConverterRun RunProgram(const QString& name, const QStringList& arguments,
                        const QStringList& variables) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The program runs without the display variables; the caller's variables are inserted
    // afterwards, so a test can still set any of them back.
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    for (const QString& variable : variables)
        environment.insert(variable.section(QLatin1Char('='), 0, 0),
                           variable.section(QLatin1Char('='), 1));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(TESSAGLYPH_BINARY_DIR "/") + name, arguments);
    ConverterRun run;
    // A run that has not finished within 60 s returns with Status -1 and empty outputs.
    if (!process.waitForFinished(60000))
        return run;
    // A crash leaves Status at -1, while a normal exit reports its code, including nonzero ones.
    if (process.exitStatus() == QProcess::NormalExit)
        run.Status = process.exitCode();
    run.Out = process.readAllStandardOutput();
    run.Err = process.readAllStandardError();
    return run;
}

// done is checked before anything is pumped, so a condition that already holds returns at once.
// Each later pass handles events for up to 10 ms and then sleeps 2 ms.
bool WaitUntil(const std::function<bool()>& done) {
    QDeadlineTimer deadline(10000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}
