#pragma once
// Reader and writer of the profile ("ini") format: "[Section]" lines start a
// section, "key=value" lines hold the values. Section and key names match
// without regard to case; a value is read without its surrounding blanks and
// without one pair of quotation marks around it, at most MaxValueLength
// characters. Writing a key replaces its line, or adds it at the end of its
// section, creating the section when it is missing; every other line stays as
// it was. Lines may end in CR LF or LF; the file is written with CR LF.
//
// The file is read once when the object is made and indexed in the same pass:
// a read costs the same for a file of any length. Only the lines a lookup can
// find (the first section of each name and the first line of each key in it)
// are held as lines; the others stay the file's bytes, so blank lines, notes
// and repeated keys cost nothing beyond the file itself. Writes change the
// lines in memory; UpdateFile puts them into the file in one atomic
// replacement, every line ending in CR LF, and a run of more than
// MaxBlankRun empty lines as one.
// A file that is no regular file (a pipe, a device, a folder) is not opened:
// it reads as empty and is never written; Problem() says why.
// Widget-free, so the settings and language layers and tests share it.

#include <QHash>
#include <QString>
#include <optional>
#include <vector>

class IniFile {
public:
    static constexpr int MaxValueLength = 2047;
    static constexpr int MaxBlankRun = 100;

    // The file is read as text files are (common/TextCodec): UTF-8 when it
    // is valid UTF-8 with a byte above 0x7F (a byte-order mark skipped and
    // kept), the system's 8-bit code page otherwise. UpdateFile writes it in
    // its own encoding while every line fits it, else in UTF-8.
    explicit IniFile(const QString& fileName);

    const QString& FileName() const { return Path; }
    // Why the file was not read (it exists but is no regular file, or cannot
    // be read); empty when it was read or does not exist.
    const QString& Problem() const { return Why; }
    // The value of the key, or defaultValue when the section or key is missing.
    QString ReadString(const QString& section, const QString& key,
                       const QString& defaultValue) const;
    // The value as an integer (see ParseProfileInteger), or defaultValue when
    // the key is missing or holds no whole number.
    int ReadInteger(const QString& section, const QString& key, int defaultValue) const;
    // An integer value; any value but 0 is true.
    bool ReadBool(const QString& section, const QString& key, bool defaultValue) const;

    // Line breaks in a value become blanks, so a value stays on its own line.
    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteBool(const QString& section, const QString& key, bool value);

    // Writes the lines to the file atomically. Throws AppError("Unable to
    // write to %s") with the file's path when it cannot, also when the file
    // exists but could not be read or is read-only (writing it then would lose
    // what it holds).
    void UpdateFile() const;

private:
    // A line that a lookup can find, with the bytes of the lines before it
    // that no lookup finds.
    struct Line {
        QByteArrayView Before;       // whole lines, with their ends
        QByteArrayView Own;          // the line as read, without its end
        std::optional<QString> Text; // the line as written since
    };
    struct Section {
        int Header = -1;          // line of "[name]"
        int End = 0;              // first line after the section
        QHash<QString, int> Keys; // the line of each key, by its folded name
    };
    QString LineText(int line) const;
    QString Decode(QByteArrayView bytes) const;
    QByteArray Encode(const QString& text, bool utf8) const;
    // The file's bytes as UpdateFile writes them, in UTF-8 or the code page.
    QByteArray Written(bool utf8) const;
    // Indexes the lines in one pass over the bytes.
    void Index();
    void Reindex();
    const Section* FindSection(const QString& section) const;
    int FindKey(const Section& section, const QString& key) const;
    // Inserts a line before line at (or at the end), after the last line
    // that is not blank before it, moving the lines of the index after it.
    void InsertLine(int at, const QString& text);

    QString Path;
    QByteArray Bytes; // the file, without a byte-order mark
    std::vector<Line> Lines;
    QByteArrayView Tail; // whole lines after the last held line
    QHash<QString, Section> Sections;
    bool ReadUtf8 = false;      // else the code page
    bool ByteOrderMark = false; // before UTF-8
    bool Unreadable = false;
    QString Why;
};

// The profile format's whole number: decimal with an optional sign, or
// hexadecimal after "$" (or after "0x"/"0X" when the text is longer than two
// characters). Decimal must fit in 32 bits; hexadecimal takes up to 32 bits,
// read as the signed number of the same bits. nullopt for anything else.
std::optional<int> ParseProfileInteger(const QString& text);
