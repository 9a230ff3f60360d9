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

bool IsValidUtf8(QByteArrayView bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = p + bytes.size();
    while (p < end) {
        const unsigned char lead = *p;
        if (lead < 0x80) {
            ++p;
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
        if (end - p < length)
            return false;
        if (p[1] < low || p[1] > high)
            return false;
        for (int k = 2; k < length; ++k) {
            if ((p[k] & 0xC0) != 0x80)
                return false;
        }
        p += length;
    }
    return true;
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
    if (FitsWindows1252(text))
        return {};
    return {TextEncoding::Utf8, false};
}

TextFormat FormatToKeep(TextFormat read, QStringView text) {
    if (read.Encoding == TextEncoding::Utf8 || FitsWindows1252(text))
        return read.Encoding == TextEncoding::Utf8 ? read : TextFormat{};
    return FormatForNewText(text);
}

QByteArray EncodeText(QStringView text, TextFormat format) {
    if (format.Encoding == TextEncoding::Windows1252) {
        QByteArray bytes(text.size(), Qt::Uninitialized);
        char* out = bytes.data();
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t u = text[i].unicode();
            unsigned char byte = static_cast<unsigned char>(u);
            if (u >= 0x80 && !CodePageByte(u, byte))
                ThrowUnfit(text, i, format.Encoding);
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
            ThrowUnfit(text, i, format.Encoding);
    }
    QByteArray bytes;
    if (format.Bom)
        bytes = Utf8Bom.toByteArray();
    bytes += text.toUtf8();
    return bytes;
}

QByteArray EncodeLines(const QStringList& lines, TextFormat format) {
    QString text;
    qsizetype size = 0;
    for (const QString& line : lines)
        size += line.size() + 2;
    text.reserve(size);
    for (const QString& line : lines) {
        text += line;
        text += QLatin1String("\r\n");
    }
    return EncodeText(text, format);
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
