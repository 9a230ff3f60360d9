#include "common/TextCodec.h"

#include "common/AppError.h"

#include <QStringDecoder>
#include <QTextBoundaryFinder>
#include <array>

namespace tg {

namespace {

constexpr QByteArrayView Utf8Bom("\xEF\xBB\xBF", 3);

// Unicode values of the bytes 0x80 to 0x9F; the rest equal their byte.
constexpr std::array<char16_t, 32> HighTable = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool HasHighByte(QByteArrayView bytes) {
    for (const char byte : bytes) {
        if (static_cast<unsigned char>(byte) >= 0x80)
            return true;
    }
    return false;
}

// Valid UTF-8 as text; a mark at the start stays a character.
QString DecodeUtf8(QByteArrayView bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

QString DecodeCodePage(QByteArrayView bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = CodePageChar(static_cast<unsigned char>(bytes[i]));
    return text;
}

// Names the character at i (a surrogate pair as one) that the encoding cannot
// hold.
[[noreturn]] void ThrowUnfit(QStringView text, qsizetype i, TextEncoding encoding) {
    const bool pair =
        text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
    const char32_t code = pair ? QChar::surrogateToUcs4(text[i], text[i + 1]) : text[i].unicode();
    const QString shown = text[i].isSurrogate() && !pair
                              ? QString()
                              : text.mid(i, pair ? 2 : 1).toString() + QLatin1Char(' ');
    throw AppError(
        QStringLiteral("The character %1(U+%2) cannot be written in %3")
            .arg(shown,
                 QString::number(uint(code), 16).toUpper().rightJustified(4, QLatin1Char('0')),
                 EncodingName(encoding)));
}

} // namespace

namespace {

// Strict UTF-8 validity of n bytes, byte i being at(i).
template <typename ByteAt> bool ValidUtf8(qsizetype n, ByteAt at) {
    qsizetype i = 0;
    while (i < n) {
        const unsigned char lead = at(i);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        int length = 0;
        unsigned char low = 0x80, high = 0xBF; // range of the second byte
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0)
                low = 0xA0; // no overlong forms
            else if (lead == 0xED)
                high = 0x9F; // no surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F; // nothing beyond U+10FFFF
        } else {
            return false;
        }
        if (n - i < length)
            return false;
        const unsigned char second = at(i + 1);
        if (second < low || second > high)
            return false;
        for (int k = 2; k < length; ++k) {
            if ((at(i + k) & 0xC0) != 0x80)
                return false;
        }
        i += length;
    }
    return true;
}

// How a text stands to the code page.
struct CodePageFit {
    bool Fits = true;            // every character has a byte
    bool High = false;           // some character is above 0x7F
    bool BytesReadAsUtf8 = true; // its code page bytes are valid UTF-8
};

void AddFit(CodePageFit& fit, QStringView text) {
    if (QtPrivate::isAscii(text))
        return;
    bool high = false;
    unsigned char byte = 0;
    for (const QChar ch : text) {
        if (ch.unicode() < 0x80)
            continue;
        high = true;
        if (!CodePageByte(ch.unicode(), byte)) {
            fit.Fits = false;
            return;
        }
    }
    if (!high)
        return;
    fit.High = true;
    // Lines join with CR LF, which stand alone in UTF-8: the whole is valid
    // exactly when every line is.
    if (fit.BytesReadAsUtf8)
        fit.BytesReadAsUtf8 = ValidUtf8(text.size(), [&](qsizetype i) {
            unsigned char b = 0;
            CodePageByte(text[i].unicode(), b);
            return b;
        });
}

// The code page when the text fits it and its bytes would read back as the
// code page, else UTF-8: a code page text that happens to be valid UTF-8
// ("Ã©") would be read back as other characters.
TextFormat FormatOfFit(const CodePageFit& fit) {
    if (fit.Fits && !(fit.High && fit.BytesReadAsUtf8))
        return {};
    return {TextEncoding::Utf8, false};
}

} // namespace

bool IsValidUtf8(QByteArrayView bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    return ValidUtf8(bytes.size(), [p](qsizetype i) { return p[i]; });
}

TextFormat DetectTextFormat(QByteArrayView bytes) {
    if (HasHighByte(bytes) && IsValidUtf8(bytes))
        return {TextEncoding::Utf8, bytes.startsWith(Utf8Bom)};
    return {};
}

QString DecodeAs(QByteArrayView bytes, TextEncoding encoding) {
    if (encoding == TextEncoding::Utf8 && IsValidUtf8(bytes))
        return DecodeUtf8(bytes);
    return DecodeCodePage(bytes);
}

DecodedText DecodeText(QByteArrayView bytes) {
    const TextFormat format = DetectTextFormat(bytes);
    if (format.Encoding == TextEncoding::Utf8)
        return {DecodeUtf8(format.Bom ? bytes.sliced(Utf8Bom.size()) : bytes), format};
    return {DecodeCodePage(bytes), format};
}

bool FitsWindows1252(QStringView text) {
    unsigned char byte = 0;
    for (const QChar ch : text) {
        if (ch.unicode() >= 0x80 && !CodePageByte(ch.unicode(), byte))
            return false;
    }
    return true;
}

TextFormat FormatForNewText(QStringView text) {
    CodePageFit fit;
    AddFit(fit, text);
    return FormatOfFit(fit);
}

TextFormat FormatForNewText(const QStringList& lines) {
    CodePageFit fit;
    for (const QString& line : lines) {
        AddFit(fit, line);
        if (!fit.Fits)
            break;
    }
    return FormatOfFit(fit);
}

TextFormat FormatToKeep(TextFormat read, QStringView text) {
    if (read.Encoding == TextEncoding::Utf8)
        return read;
    return FormatForNewText(text);
}

TextFormat FormatToKeep(TextFormat read, const QStringList& lines) {
    if (read.Encoding == TextEncoding::Utf8)
        return read;
    return FormatForNewText(lines);
}

namespace {

// The text's bytes in the encoding, without a mark.
QByteArray EncodeBody(QStringView text, TextEncoding encoding) {
    if (encoding == TextEncoding::Windows1252) {
        if (QtPrivate::isAscii(text))
            return text.toLatin1();
        QByteArray bytes(text.size(), Qt::Uninitialized);
        char* out = bytes.data();
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t u = text[i].unicode();
            unsigned char byte = static_cast<unsigned char>(u);
            if (u >= 0x80 && !CodePageByte(u, byte))
                ThrowUnfit(text, i, encoding);
            out[i] = static_cast<char>(byte);
        }
        return bytes;
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (!ch.isSurrogate())
            continue;
        if (ch.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else
            ThrowUnfit(text, i, encoding);
    }
    return text.toUtf8();
}

// A UTF-8 text that begins with U+FEFF gets a mark before it even where its
// format asks for none: the reader skips one leading mark, so without it the
// text's own U+FEFF would be taken for the mark and lost.
bool NeedsMark(QStringView text, TextFormat format) {
    return format.Encoding == TextEncoding::Utf8 &&
           (format.Bom || (!text.isEmpty() && text.front() == QChar(0xFEFF)));
}

} // namespace

QByteArray EncodeText(QStringView text, TextFormat format) {
    QByteArray bytes;
    if (NeedsMark(text, format))
        bytes = Utf8Bom.toByteArray();
    bytes += EncodeBody(text, format.Encoding);
    return bytes;
}

QByteArray EncodeLines(const QStringList& lines, TextFormat format) {
    // Line by line, so the whole text is never held beside the lines.
    QByteArray bytes;
    const bool mark =
        NeedsMark(lines.isEmpty() ? QStringView() : QStringView(lines.front()), format);
    qsizetype size = mark ? 3 : 0;
    for (const QString& line : lines)
        size += line.size() + 2;
    bytes.reserve(size);
    if (mark)
        bytes.append(Utf8Bom);
    for (const QString& line : lines) {
        bytes += EncodeBody(line, format.Encoding);
        bytes += "\r\n";
    }
    return bytes;
}

QByteArray LinesToBytes(const QStringList& lines) {
    return EncodeLines(lines, FormatForNewText(lines));
}

QString EncodingName(TextEncoding encoding) {
    return encoding == TextEncoding::Utf8 ? QStringLiteral("utf-8")
                                          : QStringLiteral("windows-1252");
}

std::optional<TextEncoding> EncodingByName(QStringView name) {
    const QString folded = name.toString().toLower();
    if (folded == QLatin1String("utf-8") || folded == QLatin1String("utf8"))
        return TextEncoding::Utf8;
    if (folded == QLatin1String("windows-1252") || folded == QLatin1String("cp1252"))
        return TextEncoding::Windows1252;
    return std::nullopt;
}

int CodePageNumber() {
    return 1252;
}

QChar CodePageChar(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F)
        return QChar(HighTable[byte - 0x80]);
    return QChar(char16_t(byte));
}

bool CodePageByte(char32_t ch, unsigned char& byte) {
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF)) {
        byte = static_cast<unsigned char>(ch);
        return true;
    }
    for (size_t i = 0; i < HighTable.size(); ++i) {
        if (HighTable[i] == ch) {
            byte = static_cast<unsigned char>(0x80 + i);
            return true;
        }
    }
    return false;
}

QStringList UserCharacters(QStringView text) {
    QStringList characters;
    if (text.isEmpty())
        return characters;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype start = 0;
    while (finder.toNextBoundary() >= 0) {
        const qsizetype at = finder.position();
        characters.append(text.mid(start, at - start).toString());
        start = at;
    }
    return characters;
}

QString FirstUserCharacter(QStringView text) {
    if (text.isEmpty())
        return QString();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    const qsizetype at = finder.toNextBoundary();
    return text.left(at < 0 ? text.size() : at).toString();
}

} // namespace tg
