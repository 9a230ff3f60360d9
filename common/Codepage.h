#pragma once
// The 8-bit text of the system is Windows-1252, byte for byte. Inside the
// program text is Unicode; these functions convert where text becomes bytes.
// The five bytes that Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90,
// 0x9D) map to the control characters of the same value, so every byte
// round-trips.

#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QString>
#include <QStringList>

#include "common/TextCodec.h"

namespace tg {

// The Windows-1252 byte of a character; false when the code page lacks it.
inline bool ToCp1252Char(QChar ch, unsigned char& byte) {
    return ToCp1252Char(char32_t(ch.unicode()), byte);
}
// Bytes to text.
QString FromCp1252(QByteArrayView bytes);
// Text to bytes; a character the code page cannot hold becomes '?'.
QByteArray ToCp1252(const QString& text);
// The text as the code page can hold it: every other character becomes '?'.
QString Cp1252Sanitize(const QString& text);

} // namespace tg
