#pragma once
// What the two commands share: a table of options and its parsing, usage
// errors of one line, the help's option list, --version, the checks of text
// values, standard input and the terminal.

#include <QColor>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <vector>

namespace tg::cli {

// Exit statuses: done, a file or a picture failed, the command line is wrong.
inline constexpr int ExitDone = 0;
inline constexpr int ExitFailed = 1;
inline constexpr int ExitUsage = 2;

// A mistake in the command line, shown as "PROGRAM: ARGUMENT: REASON" (or
// "PROGRAM: REASON" without an argument); the command exits with ExitUsage
// before any work.
class UsageError : public std::runtime_error {
public:
    UsageError(const QString& argument, const QString& reason);
    explicit UsageError(const QString& reason) : UsageError(QString(), reason) {}
    QString Argument, Reason;
};

// One option of a command. Names are "-o" or "--output"; the first long name
// is the one errors name. A flag has no Value; an option with one gets it as
// the next argument, after "=" of a long name, or attached to a short one
// ("-j4").
struct Option {
    QStringList Names;
    QString Value; // the value's name in the help ("N", "FILE", "h|v"); empty for a flag
    QString Help;  // lines without indentation
    std::function<void(const QString& name, const QString& value)> Take;
};

class CommandLine {
public:
    explicit CommandLine(QString program) : Program(std::move(program)) {}

    QString Program;
    std::vector<Option> Options;
    // Every argument that is no option: "-" alone, and everything after "--".
    std::function<void(const QString& argument)> Positional;

    // Adds an option; returns the table for chaining.
    CommandLine& Add(QStringList names, QString value, QString help,
                     std::function<void(const QString& name, const QString& value)> take);

    // Adds -h/--help and --version, which set the flags given.
    CommandLine& AddHelpAndVersion(bool& help, bool& version);

    // Runs the options' Take and Positional in the order given. Throws
    // UsageError for an unknown option, a missing value, a value given to a
    // flag, and whatever the options throw.
    void Parse(const QStringList& arguments) const;

    // The options as the help lists them, one entry an option, the help's
    // lines aligned.
    QString OptionHelp() const;

private:
    const Option* Find(const QString& name) const;
};

// "PROGRAM (PRODUCT) VERSION", for --version.
QString VersionText(const QString& program);
// Writes the usage for --help, else the version for --version; true when
// either was asked, so the command is done.
bool AnswerHelpOrVersion(bool help, bool version, const QString& usage, const QString& program,
                         FILE* out);

// Says on err, a line each, which files a stopped program left half-written
// in place, where their earlier content is kept and how to put it back or
// drop the copy. Asks nothing; the copies stay until the user acts.
void ReportUnfinishedWrites(const QString& program, FILE* err);

// A whole number within a range, or UsageError "takes a whole number from
// MIN to MAX, not 'TEXT'".
int ParseRanged(const QString& name, const QString& text, int min, int max);
// A colour written as #RRGGBB, or UsageError.
QColor ParseHexColor(const QString& name, const QString& text);

// Whether a character is a control character (C0, DEL or C1): line feeds,
// tabs and escapes, which would move or reprogram a terminal.
bool IsControl(char32_t c);
// The text of an option, refused with UsageError when it holds a control
// character; the reason names the character's code.
QString CheckedText(const QString& name, const QString& text);

// Everything on standard input, at most limit bytes; throws AppError beyond.
QByteArray ReadStandardInput(qint64 limit);

// Whether the stream is a terminal.
bool IsTerminal(FILE* stream);
// The width of the terminal of the stream in characters; 0 when it is none.
int TerminalColumns(FILE* stream);

// Writes all bytes to the stream and flushes; throws AppError "cannot write
// to standard output" on failure.
void WriteAll(FILE* stream, const QByteArray& bytes);

} // namespace tg::cli
