/*
 * Converts between text and Windows-1252 bytes one code unit at a time; decoding never fails, and
 * encoding writes '?' for anything missing.
 */
#include "common/Codepage.h"

namespace tg {

QString FromCp1252(QByteArrayView bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = FromCp1252Char(static_cast<unsigned char>(bytes[i]));
    return text;
}

QByteArray ToCp1252(const QString& text) {
    QByteArray bytes(text.size(), Qt::Uninitialized);
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        unsigned char byte = '?';
        // A surrogate pair is one character outside the code page: one '?'.
        if (ch.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (!ToCp1252Char(ch, byte))
            byte = '?';
        bytes[n++] = static_cast<char>(byte);
    }
    // The buffer holds one byte per UTF-16 unit, but a surrogate pair yields one byte for two
    // units: "a" plus U+1F600 is 3 units but 2 bytes, so the tail is cut.
    bytes.truncate(n);
    return bytes;
}

QString Cp1252Sanitize(const QString& text) {
    return FromCp1252(ToCp1252(text));
}

} // namespace tg
