/*
 * Implements the option layer both commands share. Parse walks the arguments once, in order, and
 * hands each one to the matching option's Take callback or to Positional; anything it cannot place
 * becomes a UsageError. OptionHelp lays out the same table as the help's option list, with each
 * option's help text starting at a fixed column. The other functions are small helpers the
 * commands call around parsing: checks for numbers, colours and text, reading standard input up to
 * a limit, finding whether a stream is a terminal and how wide it is, and a write that either
 * finishes or throws.
 */
#include "cli/CommandLine.h"

#include "common/AppError.h"
#include "common/Product.h"
#include "common/SafeFile.h"
#include "convert/Geometry.h"

#include <QRegularExpression>
#include <QStringView>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/ioctl.h>
#include <unistd.h>

namespace tg::cli {

namespace {

// Where the help text of an option starts.
constexpr qsizetype HelpColumn = 26;

} // namespace

// The message joins the two parts with ": " unless the argument is empty: argument "--width" with
// reason "needs a value" gives "--width: needs a value". The program's name is added by whoever
// prints it.
UsageError::UsageError(const QString& argument, const QString& reason)
    : std::runtime_error(
          (argument.isEmpty() ? reason : argument + QStringLiteral(": ") + reason).toStdString()),
      Argument(argument), Reason(reason) {}

CommandLine& CommandLine::Add(QStringList names, QString value, QString help,
                              std::function<void(const QString&, const QString&)> take) {
    // Options keep the order they were added in, which is both the order Find searches and the
    // order OptionHelp lists them; if a name is added twice, the first option with it wins.
    Options.push_back({std::move(names), std::move(value), std::move(help), std::move(take)});
    return *this;
}

CommandLine& CommandLine::AddHelpAndVersion(bool& help, bool& version) {
    // The callbacks hold the caller's bools by reference, so those bools must outlive every Parse
    // of this table.
    return Add({"-h", "--help"}, QString(), "show this help and exit",
               [&help](const QString&, const QString&) { help = true; })
        .Add({"--version"}, QString(), "show the version and exit",
             [&version](const QString&, const QString&) { version = true; });
}

bool AnswerHelpOrVersion(bool help, bool version, const QString& usage, const QString& program,
                         FILE* out) {
    if (!help && !version)
        return false;
    // When both are asked for, the help is written and the version is not.
    std::fputs((help ? usage : VersionText(program)).toUtf8().constData(), out);
    return true;
}

void ReportUnfinishedWrites(const QString& program, FILE* err) {
    // Shell single-quoting for the suggested commands: each quote becomes '\'' so the path it's is
    // written as 'it'\''s'. The path is taken by value because replace changes it.
    const auto quoted = [](QString path) {
        return QLatin1Char('\'') + path.replace(QLatin1Char('\''), QLatin1String("'\\''")) +
               QLatin1Char('\'');
    };
    for (const UnfinishedWrite& write : UnfinishedWrites())
        std::fputs(
            QStringLiteral("%1: saving %2 was stopped before it finished; its earlier "
                           "content is in %3 (to put it back: cp -- %4 %5; to keep the "
                           "file as it is: rm -- %4)\n")
                .arg(program, write.Target, write.Copy, quoted(write.Copy), quoted(write.Target))
                .toUtf8()
                .constData(),
            err);
}

const Option* CommandLine::Find(const QString& name) const {
    for (const Option& option : Options)
        if (option.Names.contains(name))
            return &option;
    return nullptr;
}

void CommandLine::Parse(const QStringList& arguments) const {
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        // A lone "-" is positional (a picture read from standard input), as is anything after
        // "--", including a second "--".
        if (optionsEnded || arg == QLatin1String("-") || !arg.startsWith(QLatin1Char('-'))) {
            Positional(arg);
            continue;
        }
        if (arg == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        QString name = arg;
        std::optional<QString> attached;
        if (arg.startsWith(QLatin1String("--"))) {
            const qsizetype equals = arg.indexOf(QLatin1Char('='));
            // Only the first "=" splits, so "--output=a=b" gives the value "a=b", and "--output="
            // gives an empty value rather than taking the next argument.
            if (equals > 0) {
                name = arg.left(equals);
                attached = arg.mid(equals + 1);
            }
        } else if (arg.size() > 2) {
            // "-j4": a short option with its value attached.
            const Option* shortOption = Find(arg.left(2));
            // Only an option that takes a value splits this way: "-j4" becomes "-j" with "4",
            // while "-hx" stays whole and is reported as an unknown option.
            if (shortOption != nullptr && !shortOption->Value.isEmpty()) {
                name = arg.left(2);
                attached = arg.mid(2);
            }
        }
        const Option* option = Find(name);
        if (option == nullptr)
            throw UsageError(name, QStringLiteral("unknown option (see --help)"));
        if (option->Value.isEmpty()) {
            if (attached)
                throw UsageError(name, QStringLiteral("takes no value"));
            option->Take(name, QString());
            continue;
        }
        if (!attached) {
            // The next argument is taken even when it starts with "-", so "-o --help" writes to a
            // file named "--help"; i is advanced so that argument is not parsed again.
            if (i + 1 >= arguments.size())
                throw UsageError(name, QStringLiteral("needs a value"));
            attached = arguments[++i];
        }
        option->Take(name, *attached);
    }
}

QString CommandLine::OptionHelp() const {
    QString help;
    for (const Option& option : Options) {
        QString head = QStringLiteral("  ") + option.Names.join(QStringLiteral(", "));
        if (!option.Value.isEmpty())
            head += QLatin1Char(' ') + option.Value;
        const QStringList lines = option.Help.split(QLatin1Char('\n'));
        // A head wider than 24 characters gets a line of its own, and its help starts on the next
        // line. "  --encoding utf-8|windows-1252" has 31 characters, so it is moved up; "
        // --output-dir DIR" has 18, so it shares its line.
        if (head.size() + 2 > HelpColumn) {
            help += head + QLatin1Char('\n');
            head.clear();
        }
        for (const QString& line : lines) {
            // leftJustified pads to the column without cutting anything off. Only the first help
            // line carries the head; the lines after it are padded with blanks.
            help += head.leftJustified(HelpColumn, QLatin1Char(' ')) + line + QLatin1Char('\n');
            head.clear();
        }
    }
    return help;
}

QString VersionText(const QString& program) {
    return program + QStringLiteral(" (") + Product::Name + QStringLiteral(") ") +
           Product::Version + QLatin1Char('\n');
}

int ParseRanged(const QString& name, const QString& text, int min, int max) {
    const std::optional<int> value = ParseWholeNumber(text);
    // The range is inclusive at both ends. Text that is not a whole number gets the same message
    // as a number outside the range.
    if (!value || *value < min || *value > max)
        throw UsageError(name, QStringLiteral("takes a whole number from %1 to %2, not '%3'")
                                   .arg(min)
                                   .arg(max)
                                   .arg(text));
    return *value;
}

QColor ParseHexColor(const QString& name, const QString& text) {
    // \z, not $: a line break after the colour is no colour.
    static const QRegularExpression pattern(QStringLiteral("\\A#[0-9A-Fa-f]{6}\\z"));
    if (!pattern.match(text).hasMatch())
        throw UsageError(name, QStringLiteral("takes a colour as #RRGGBB, not '%1'").arg(text));
    // Only the #RRGGBB form can reach this point, and QColor reads it directly.
    return QColor(text);
}

bool IsControl(char32_t c) {
    // C0 is 0x00 to 0x1F, DEL is 0x7F and C1 is 0x80 to 0x9F, so a tab (0x09) or an escape (0x1B)
    // counts, and a non-breaking space (0xA0) does not.
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

QString CheckedText(const QString& name, const QString& text) {
    // The text is checked as code points, so a surrogate pair counts as one character. The code is
    // written in uppercase hex padded to four digits: escape becomes "U+001B".
    for (const char32_t c : QStringView(text).toUcs4())
        if (IsControl(c))
            throw UsageError(name,
                             QStringLiteral("holds the control character U+%1, which is refused")
                                 .arg(QString::number(uint(c), 16)
                                          .toUpper()
                                          .rightJustified(4, QLatin1Char('0'))));
    return text;
}

QByteArray ReadStandardInput(qint64 limit) {
    QByteArray bytes;
    char buffer[65536];
    for (;;) {
        // The input is read in 64 KiB chunks until read returns 0, which means end of input.
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got == 0)
            return bytes;
        if (got < 0) {
            // A read interrupted by a signal is retried, not reported.
            if (errno == EINTR)
                continue;
            throw AppError(QStringLiteral("cannot read standard input: %1")
                               .arg(QString::fromLocal8Bit(std::strerror(errno))));
        }
        // The check comes before the append, so the result never goes over the limit; exactly
        // limit bytes are allowed. The message gives the limit in whole MiB: 64 << 20 is shown as
        // "64 MB".
        if (bytes.size() + got > limit)
            throw AppError(QStringLiteral("standard input holds more than %1 MB").arg(limit >> 20));
        bytes.append(buffer, got);
    }
}

bool IsTerminal(FILE* stream) {
    return ::isatty(fileno(stream)) == 1;
}

int TerminalColumns(FILE* stream) {
    if (!IsTerminal(stream))
        return 0;
    // The kernel's window size comes first, then a positive COLUMNS, then 80, so a terminal that
    // reports width 0 and has no COLUMNS set gives 80.
    winsize size{};
    if (::ioctl(fileno(stream), TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    bool ok = false;
    const int columns = qEnvironmentVariableIntValue("COLUMNS", &ok);
    return ok && columns > 0 ? columns : 80;
}

void WriteAll(FILE* stream, const QByteArray& bytes) {
    // A short write and a failed flush both give the same error, and the message names standard
    // output whatever the stream is.
    if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream) != size_t(bytes.size()) ||
        std::fflush(stream) != 0)
        throw AppError(QStringLiteral("cannot write to standard output"));
}

} // namespace tg::cli
