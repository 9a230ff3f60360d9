#pragma once
// The one place where text meets bytes. Inside the program text is Unicode
// (QString); files, standard output and the command line hold bytes in one of
// two encodings:
// - Windows-1252, the system's 8-bit code page. The five bytes it leaves
//   undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the control characters
//   of the same value, so every byte sequence decodes and encodes back to
//   itself.
// - UTF-8, optionally after a byte-order mark.
//
// Reading: valid UTF-8 that holds any byte above 0x7F is UTF-8 (a leading
// byte-order mark is skipped and remembered); anything else, plain ASCII
// included, is the code page. Writing: a text that was read keeps its format
// while every character fits it (FormatToKeep); a new text is written in the
// code page when it fits, in UTF-8 otherwise (FormatForNewText). Every text
// written so reads back as itself. Encoding never replaces a character: one
// that does not fit is an AppError.

#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace tg {

enum class TextEncoding { Windows1252, Utf8 };

struct TextFormat {
    TextEncoding Encoding = TextEncoding::Windows1252;
    bool Bom = false; // a UTF-8 byte-order mark before the text
    friend bool operator==(const TextFormat&, const TextFormat&) = default;
};

struct DecodedText {
    QString Text;
    TextFormat Format;
};

// The bytes as text, with the format they were read in.
DecodedText DecodeText(QByteArrayView bytes);
// The format DecodeText reads the bytes in, without decoding them.
TextFormat DetectTextFormat(QByteArrayView bytes);
// Strictly valid UTF-8: no overlong forms, no surrogates, nothing beyond
// U+10FFFF, no cut sequence.
bool IsValidUtf8(QByteArrayView bytes);
// The bytes in the given encoding, no byte-order mark handling; bytes that
// are not valid UTF-8 decode as the code page.
QString DecodeAs(QByteArrayView bytes, TextEncoding encoding);

// Every character of the text has a byte in the code page.
bool FitsWindows1252(QStringView text);
inline bool FitsCodePage(QStringView text) {
    return FitsWindows1252(text);
}
// The code page when every character fits it, UTF-8 (no mark) otherwise;
// also UTF-8 when the code page bytes would read back as UTF-8 ("Ã©"), so
// that every text written reads back as itself.
TextFormat FormatForNewText(QStringView text);
// The same for lines written together.
TextFormat FormatForNewText(const QStringList& lines);
// The format the text was read in while the text fits it, else
// FormatForNewText.
TextFormat FormatToKeep(TextFormat read, QStringView text);
TextFormat FormatToKeep(TextFormat read, const QStringList& lines);
// The text's bytes in the format: the mark first when it asks for one, or
// when a UTF-8 text begins with U+FEFF (which would otherwise read as a mark).
// Throws AppError naming the first character that does not fit: a character
// outside the code page, or a broken surrogate pair in UTF-8.
QByteArray EncodeText(QStringView text, TextFormat format);
// The lines, each followed by CR LF, in the given format.
QByteArray EncodeLines(const QStringList& lines, TextFormat format);
// The lines of a new text, each followed by CR LF, in FormatForNewText.
QByteArray LinesToBytes(const QStringList& lines);

// The encoding's name as HTML's charset and the command line write it:
// "windows-1252" or "utf-8".
QString EncodingName(TextEncoding encoding);
// The encoding of a name, in any case ("utf8" and "cp1252" too); nullopt for
// anything else.
std::optional<TextEncoding> EncodingByName(QStringView name);
// The Windows number of the 8-bit code page (1252), as rich text names it.
int CodePageNumber();

// The character of one byte of the 8-bit code page.
QChar CodePageChar(unsigned char byte);
// The code page byte of a character; false when the code page lacks it.
bool CodePageByte(char32_t ch, unsigned char& byte);
// The same as CodePageChar and CodePageByte.
inline QChar FromCp1252Char(unsigned char byte) {
    return CodePageChar(byte);
}
inline bool ToCp1252Char(char32_t ch, unsigned char& byte) {
    return CodePageByte(ch, byte);
}

// The characters as the user sees them (grapheme clusters: a base with its
// combining marks, a surrogate pair, CR LF), in order.
QStringList UserCharacters(QStringView text);
// The first user-perceived character of the text; empty for an empty text.
QString FirstUserCharacter(QStringView text);

} // namespace tg
