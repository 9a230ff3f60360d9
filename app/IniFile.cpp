#include "app/IniFile.h"

#include "common/AppError.h"
#include "common/SafeFile.h"
#include "common/TextCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QStringConverter>
#include <algorithm>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const QByteArray Utf8Bom("\xEF\xBB\xBF");

bool IsBlank(QChar ch) {
    return ch == QLatin1Char(' ') || ch == QLatin1Char('\t');
}

// Only blanks and tabs are stripped: other characters (a no-break space of the
// code page, for one) belong to the value.
QStringView TrimBlanks(QStringView text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && IsBlank(text[first]))
        ++first;
    while (last > first && IsBlank(text[last - 1]))
        --last;
    return text.mid(first, last - first);
}

// The name of a "[name]" line, or nullopt for any other line.
std::optional<QStringView> SectionName(QStringView line) {
    const QStringView text = TrimBlanks(line);
    if (!text.startsWith(QLatin1Char('[')))
        return std::nullopt;
    qsizetype close = text.indexOf(QLatin1Char(']'));
    if (close < 0)
        close = text.size();
    return TrimBlanks(text.mid(1, close - 1));
}

// The key of a "key=value" line, or nullopt for a line without "=".
std::optional<QStringView> KeyName(QStringView line) {
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals < 0)
        return std::nullopt;
    return TrimBlanks(line.left(equals));
}

// Names match without regard to case: they are looked up by their folded form.
QString Folded(QStringView name) {
    return name.toString().toCaseFolded();
}

std::optional<unsigned> ParseDigits(QStringView digits, unsigned base) {
    if (digits.isEmpty())
        return std::nullopt;
    quint64 value = 0;
    for (QChar ch : digits) {
        const char16_t c = ch.unicode();
        unsigned digit = base;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit >= base)
            return std::nullopt;
        value = value * base + digit;
        if (value > 0xFFFFFFFFull)
            return std::nullopt;
    }
    return unsigned(value);
}

} // namespace

std::optional<int> ParseProfileInteger(const QString& value) {
    QString text = value;
    if (text.size() > 2 && text[0] == QLatin1Char('0') &&
        (text[1] == QLatin1Char('x') || text[1] == QLatin1Char('X')))
        text = QLatin1Char('$') + text.mid(2);
    QStringView rest(text);
    bool negative = false;
    if (!rest.isEmpty() && (rest[0] == QLatin1Char('-') || rest[0] == QLatin1Char('+'))) {
        negative = rest[0] == QLatin1Char('-');
        rest = rest.mid(1);
    }
    if (!rest.isEmpty() && rest[0] == QLatin1Char('$')) {
        const auto bits = ParseDigits(rest.mid(1), 16);
        if (!bits)
            return std::nullopt;
        const auto number = static_cast<qint32>(*bits);
        return negative ? static_cast<int>(0u - static_cast<unsigned>(number)) : number;
    }
    const auto magnitude = ParseDigits(rest, 10);
    if (!magnitude)
        return std::nullopt;
    const qint64 number = negative ? -qint64(*magnitude) : qint64(*magnitude);
    if (number < INT32_MIN || number > INT32_MAX)
        return std::nullopt;
    return int(number);
}

IniFile::IniFile(const QString& fileName) : Path(fileName) {
    const QFileInfo info(fileName);
    if (!info.exists())
        return;
    // Opened without waiting, so that a pipe put in the file's place cannot
    // hold the program; only a regular file is read.
    const int descriptor =
        ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat status {};
    if (descriptor < 0 || ::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        const bool regular = descriptor < 0 ? info.isFile() : S_ISREG(status.st_mode);
        if (descriptor >= 0)
            ::close(descriptor);
        Unreadable = true;
        Why = regular ? QStringLiteral("%1 cannot be read").arg(fileName)
                      : QStringLiteral("%1 is not a regular file").arg(fileName);
        return;
    }
    ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    QFile file;
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        Unreadable = true;
        Why = QStringLiteral("%1 cannot be read").arg(fileName);
        return;
    }
    Bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        Bytes.clear();
        Unreadable = true;
        Why = QStringLiteral("%1 cannot be read").arg(fileName);
        return;
    }
    file.close();
    // UTF-8 when the file is valid UTF-8 with a byte above 0x7F (a leading
    // mark skipped and kept), else the code page, every byte of it.
    const tg::TextFormat format = tg::DetectTextFormat(Bytes);
    ReadUtf8 = format.Encoding == tg::TextEncoding::Utf8;
    ByteOrderMark = format.Bom;
    Index();
}

QString IniFile::Decode(QByteArrayView bytes) const {
    // The default format is the code page.
    return tg::DecodeAs(bytes, ReadUtf8 ? tg::TextEncoding::Utf8 : tg::TextFormat().Encoding);
}

QByteArray IniFile::Encode(const QString& text, bool utf8) const {
    // The default format is the code page.
    return tg::EncodeText(text, utf8 ? tg::TextFormat{tg::TextEncoding::Utf8} : tg::TextFormat{});
}

QString IniFile::LineText(int line) const {
    const Line& held = Lines[size_t(line)];
    return held.Text ? *held.Text : Decode(held.Own);
}

void IniFile::Index() {
    const QByteArrayView body = QByteArrayView(Bytes).sliced(ByteOrderMark ? 3 : 0);
    // One pass over the bytes: the first section of each name, and in it the
    // first line of each key, are held as lines; so is every section line
    // that ends one of those sections. Everything else stays bytes.
    qsizetype inert = 0; // start of the bytes before the next held line
    QString live;        // the folded name of the section being read, if held
    bool inLive = false;
    for (qsizetype start = 0; start < body.size();) {
        const qsizetype found = body.indexOf('\n', start);
        const qsizetype end = found < 0 ? body.size() : found;
        const qsizetype next = found < 0 ? body.size() : found + 1;
        const qsizetype stop = end > start && body[end - 1] == '\r' ? end - 1 : end;
        const QByteArrayView raw = body.sliced(start, stop - start);
        bool held = false;
        if (raw.contains('[') || raw.contains('=')) {
            const QString text = Decode(raw);
            if (const auto name = SectionName(text)) {
                const QString folded = Folded(*name);
                const bool fresh = !Sections.contains(folded);
                held = fresh || inLive;
                if (inLive)
                    Sections[live].End = int(Lines.size());
                inLive = fresh;
                if (fresh) {
                    live = folded;
                    Sections[folded].Header = int(Lines.size());
                }
            } else if (inLive) {
                if (const auto key = KeyName(text)) {
                    Section& section = Sections[live];
                    const QString folded = Folded(*key);
                    if (!section.Keys.contains(folded)) {
                        section.Keys.insert(folded, int(Lines.size()));
                        held = true;
                    }
                }
            }
        }
        if (held) {
            Lines.push_back({body.sliced(inert, start - inert), raw, std::nullopt});
            inert = next;
        }
        start = next;
    }
    if (inLive)
        Sections[live].End = int(Lines.size());
    Tail = body.sliced(inert);
}

void IniFile::Reindex() {
    // After a write whose line reads as another name: the held lines indexed
    // afresh, as the written file will read.
    Sections.clear();
    QString live;
    bool inLive = false;
    for (int i = 0; i < int(Lines.size()); ++i) {
        const QString text = LineText(i);
        if (const auto name = SectionName(text)) {
            const QString folded = Folded(*name);
            const bool fresh = !Sections.contains(folded);
            if (inLive)
                Sections[live].End = i;
            inLive = fresh;
            if (fresh) {
                live = folded;
                Sections[folded].Header = i;
            }
        } else if (inLive) {
            if (const auto key = KeyName(text)) {
                Section& section = Sections[live];
                const QString folded = Folded(*key);
                if (!section.Keys.contains(folded))
                    section.Keys.insert(folded, i);
            }
        }
    }
    if (inLive)
        Sections[live].End = int(Lines.size());
}

const IniFile::Section* IniFile::FindSection(const QString& section) const {
    const auto found = Sections.constFind(Folded(section));
    return found == Sections.cend() ? nullptr : &*found;
}

int IniFile::FindKey(const Section& section, const QString& key) const {
    return section.Keys.value(Folded(key), -1);
}

void IniFile::InsertLine(int at, const QString& text) {
    // The bytes before the line at that place: the new line goes after their
    // last line that is not blank, so that blank lines separating sections
    // stay where they are.
    QByteArrayView& before = at < int(Lines.size()) ? Lines[size_t(at)].Before : Tail;
    qsizetype split = before.size();
    while (split > 0 && QByteArrayView(" \t\r\n").contains(before[split - 1]))
        --split;
    if (split > 0) {
        const qsizetype lineEnd = before.indexOf('\n', split);
        split = lineEnd < 0 ? before.size() : lineEnd + 1;
    }
    Line line{before.first(split), QByteArrayView(), text};
    before = before.sliced(split);
    Lines.insert(Lines.begin() + at, std::move(line));
    for (Section& section : Sections) {
        if (section.Header >= at)
            ++section.Header;
        if (section.End >= at)
            ++section.End;
        for (int& keyLine : section.Keys) {
            if (keyLine >= at)
                ++keyLine;
        }
    }
}

QString IniFile::ReadString(const QString& section, const QString& key,
                            const QString& defaultValue) const {
    const auto found = FindSection(section);
    if (!found)
        return defaultValue;
    const int line = FindKey(*found, key);
    if (line < 0)
        return defaultValue;
    const QString text = LineText(line);
    QString value =
        TrimBlanks(QStringView(text).mid(text.indexOf(QLatin1Char('=')) + 1)).toString();
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && value.back() == first)
            value = value.mid(1, value.size() - 2);
    }
    value.truncate(MaxValueLength);
    return value;
}

int IniFile::ReadInteger(const QString& section, const QString& key, int defaultValue) const {
    return ParseProfileInteger(ReadString(section, key, QString())).value_or(defaultValue);
}

bool IniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const {
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& value) {
    QString safe = value;
    safe.replace(QLatin1Char('\r'), QLatin1Char(' '));
    safe.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString line = key + QLatin1Char('=') + safe;
    const QString folded = Folded(section);
    // A name that reads back as another (with "=", "[" or "]" in it, or
    // surrounding blanks) is written as given; the index is then made afresh.
    const auto written = KeyName(line);
    const bool plainKey = !SectionName(line) && written && Folded(*written) == Folded(key);
    const auto found = Sections.find(folded);
    if (found == Sections.end()) {
        const QString header = QLatin1Char('[') + section + QLatin1Char(']');
        const auto name = SectionName(header);
        const int at = int(Lines.size());
        Lines.push_back({Tail, QByteArrayView(), header});
        Lines.push_back({QByteArrayView(), QByteArrayView(), line});
        Tail = QByteArrayView();
        if (plainKey && name && Folded(*name) == folded) {
            Section& added = Sections[folded];
            added.Header = at;
            added.End = at + 2;
            added.Keys.insert(Folded(key), at + 1);
        } else {
            Reindex();
        }
        return;
    }
    const int existing = FindKey(*found, key);
    if (existing >= 0) {
        Lines[size_t(existing)].Text = line;
        if (!plainKey)
            Reindex();
        return;
    }
    const int at = found->End;
    InsertLine(at, line);
    if (plainKey)
        Sections[folded].Keys.insert(Folded(key), at);
    else
        Reindex();
}

void IniFile::WriteInteger(const QString& section, const QString& key, int value) {
    WriteString(section, key, QString::number(value));
}

void IniFile::WriteBool(const QString& section, const QString& key, bool value) {
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::UpdateFile() const {
    const QString failure = QStringLiteral("Unable to write to %s");
    const QFileInfo info(Path);
    if (Unreadable || (info.isFile() && !info.isWritable()))
        throw tg::AppError(tg::FormatMessage(failure, Path));
    // The file's own encoding while every line fits it; a file of the code
    // page becomes UTF-8 when a value written does not fit the code page, or
    // when its bytes would read back as UTF-8.
    bool utf8 = ReadUtf8;
    for (const Line& line : Lines)
        if (line.Text && !tg::FitsCodePage(*line.Text))
            utf8 = true;
    QByteArray bytes = Written(utf8);
    if (!utf8 && tg::DetectTextFormat(bytes).Encoding == tg::TextEncoding::Utf8)
        bytes = Written(true);
    tg::WriteFileAtomic(Path, bytes, failure);
}

QByteArray IniFile::Written(bool utf8) const {
    QByteArray bytes;
    if (ByteOrderMark && utf8)
        bytes = Utf8Bom;
    const bool same = ReadUtf8 == utf8;
    // Every line with CR LF; a run of more than MaxBlankRun empty lines is
    // written as one.
    qint64 blanks = 0;
    const auto flushBlanks = [&] {
        for (qint64 i = 0; i < (blanks > MaxBlankRun ? 1 : blanks); ++i)
            bytes += "\r\n";
        blanks = 0;
    };
    const auto appendLine = [&](QByteArrayView line) {
        flushBlanks();
        bytes += line;
        bytes += "\r\n";
    };
    const auto appendBytes = [&](QByteArrayView lines) {
        for (qsizetype start = 0; start < lines.size();) {
            const qsizetype found = lines.indexOf('\n', start);
            const qsizetype end = found < 0 ? lines.size() : found;
            const qsizetype stop = end > start && lines[end - 1] == '\r' ? end - 1 : end;
            if (stop == start)
                ++blanks;
            else if (same)
                appendLine(lines.sliced(start, stop - start));
            else
                appendLine(Encode(Decode(lines.sliced(start, stop - start)), utf8));
            start = found < 0 ? lines.size() : found + 1;
        }
    };
    for (const Line& line : Lines) {
        appendBytes(line.Before);
        if (line.Text)
            appendLine(Encode(*line.Text, utf8));
        else if (same)
            appendLine(line.Own);
        else
            appendLine(Encode(Decode(line.Own), utf8));
    }
    appendBytes(Tail);
    flushBlanks();
    return bytes;
}
