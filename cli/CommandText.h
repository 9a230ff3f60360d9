#pragma once
// The commands' text at their edges: arguments are UTF-8, and the rows they
// write take an encoding from --encoding or from where they go.

#include "cli/CommandLine.h"
#include "common/TextCodec.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace tg::cli {

// The arguments as the system gives them, after the program's name.
inline std::vector<QByteArray> RawArguments(int argc, char** argv) {
    std::vector<QByteArray> raw;
    for (int i = 1; i < argc; ++i)
        raw.emplace_back(argv[i]);
    return raw;
}

// The arguments as text. Throws UsageError for the first that is not valid
// UTF-8, naming the option whose value it is (the table tells which options
// take one), else its place.
inline QStringList DecodeArguments(const CommandLine& line, const std::vector<QByteArray>& raw) {
    const auto takesValue = [&line](const QString& name) {
        for (const Option& option : line.Options)
            if (option.Names.contains(name))
                return !option.Value.isEmpty();
        return false;
    };
    QStringList arguments;
    bool optionsEnded = false;
    for (size_t i = 0; i < raw.size(); ++i) {
        const QByteArray& arg = raw[i];
        if (IsValidUtf8(arg)) {
            arguments.append(QString::fromUtf8(arg));
            optionsEnded = optionsEnded || arg == "--";
            continue;
        }
        QString name;
        const qsizetype equals = arg.indexOf('=');
        if (optionsEnded) {
        } else if (arg.startsWith("--") && equals > 2 && IsValidUtf8(arg.left(equals))) {
            name = QString::fromUtf8(arg.left(equals));
        } else if (arg.size() > 2 && arg[0] == '-' && arg[1] != '-' &&
                   takesValue(QString::fromLatin1(arg.left(2)))) {
            name = QString::fromLatin1(arg.left(2));
        } else if (i > 0 && takesValue(arguments.back())) {
            name = arguments.back();
        }
        if (name.isEmpty())
            throw UsageError(QStringLiteral("argument %1 is not valid UTF-8").arg(i + 1));
        throw UsageError(name, QStringLiteral("the value is not valid UTF-8"));
    }
    return arguments;
}

// The value of --encoding.
inline TextEncoding ParseEncoding(const QString& name, const QString& text) {
    if (const std::optional<TextEncoding> encoding = EncodingByName(text))
        return *encoding;
    throw UsageError(name, QStringLiteral("takes utf-8 or windows-1252, not '%1'").arg(text));
}

// The help of --encoding.
inline QString EncodingHelp() {
    return QStringLiteral("the encoding of the bare rows and of txt (default:\n"
                          "utf-8 on a terminal; else windows-1252 when every\n"
                          "character fits it, utf-8 when not)");
}

// The encoding of text rows: the one asked for; else UTF-8 on a terminal;
// else none (the rule of new text).
inline std::optional<TextEncoding> RowsEncoding(std::optional<TextEncoding> asked,
                                                bool toTerminal) {
    if (asked)
        return asked;
    if (toTerminal)
        return TextEncoding::Utf8;
    return std::nullopt;
}

// The rows with CR LF after each, in the encoding, else by the rule for new
// text (the system's 8-bit code page when every character fits it).
inline QByteArray RowsBytes(const QStringList& rows, std::optional<TextEncoding> encoding) {
    return encoding ? EncodeLines(rows, TextFormat{*encoding, false}) : LinesToBytes(rows);
}

} // namespace tg::cli
