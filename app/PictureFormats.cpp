/*
 * Builds the open dialog's picture filter. PictureFormats gathers the lower-case extensions Qt's
 * image readers report, adds JPEG's other names and the program's own decoders, and returns them
 * sorted without duplicates. PictureOpenFilter groups those extensions by FamilyOf and makes each
 * one a pattern that matches any case with AnyCasePattern. It returns one string of description
 * and pattern pairs, joined by '|'.
 */
#include "app/PictureFormats.h"

#include <QImageReader>
#include <QSet>
#include <algorithm>
#include <map>

namespace {

// The name of a family of extensions; an extension without one is named by
// itself in capitals.
QString FamilyOf(const QString& extension) {
    // The lookup is exact, so an extension must come in lower case, as PictureFormats gives it.
    // Several extensions map to one name, such as "jpg" and "jfif" to "JPEG", so they share one
    // entry of the filter.
    static const std::map<QString, QString> families = {
        {QStringLiteral("avif"), QStringLiteral("AVIF")},
        {QStringLiteral("avifs"), QStringLiteral("AVIF")},
        {QStringLiteral("bmp"), QStringLiteral("Windows Bitmap")},
        {QStringLiteral("dib"), QStringLiteral("Windows Bitmap")},
        {QStringLiteral("cur"), QStringLiteral("Windows Cursor")},
        {QStringLiteral("gif"), QStringLiteral("GIF")},
        {QStringLiteral("heic"), QStringLiteral("HEIF")},
        {QStringLiteral("heif"), QStringLiteral("HEIF")},
        {QStringLiteral("icns"), QStringLiteral("Apple Icon")},
        {QStringLiteral("ico"), QStringLiteral("Windows Icon")},
        {QStringLiteral("jfif"), QStringLiteral("JPEG")},
        {QStringLiteral("jpe"), QStringLiteral("JPEG")},
        {QStringLiteral("jpeg"), QStringLiteral("JPEG")},
        {QStringLiteral("jpg"), QStringLiteral("JPEG")},
        {QStringLiteral("pbm"), QStringLiteral("Portable Bitmap")},
        {QStringLiteral("pgm"), QStringLiteral("Portable Bitmap")},
        {QStringLiteral("ppm"), QStringLiteral("Portable Bitmap")},
        {QStringLiteral("png"), QStringLiteral("PNG")},
        {QStringLiteral("svg"), QStringLiteral("SVG")},
        {QStringLiteral("svgz"), QStringLiteral("SVG")},
        {QStringLiteral("tga"), QStringLiteral("Targa")},
        {QStringLiteral("tif"), QStringLiteral("TIFF")},
        {QStringLiteral("tiff"), QStringLiteral("TIFF")},
        {QStringLiteral("wbmp"), QStringLiteral("Wireless Bitmap")},
        {QStringLiteral("webp"), QStringLiteral("WebP")},
        {QStringLiteral("xbm"), QStringLiteral("X11 Bitmap")},
        {QStringLiteral("xpm"), QStringLiteral("X11 Pixmap")},
    };
    const auto found = families.find(extension);
    // Any other extension names its own family: "pcx" gives "PCX".
    return found != families.end() ? found->second : extension.toUpper();
}

// "*.jpg" matching in any case: "*.[jJ][pP][gG]".
QString AnyCasePattern(const QString& extension) {
    QString pattern = QStringLiteral("*.");
    for (const QChar ch : extension) {
        // Only a character with two cases gets a bracket. A digit has one, so "jp2" gives
        // "*.[jJ][pP]2".
        if (ch.toLower() != ch.toUpper())
            pattern += QLatin1Char('[') + ch.toLower() + ch.toUpper() + QLatin1Char(']');
        else
            pattern += ch;
    }
    return pattern;
}

} // namespace

QStringList PictureFormats() {
    // This is a set because reader format names can repeat once lower-cased ("JPEG" and "jpeg"),
    // and because the own decoders' extensions may also come from Qt.
    QSet<QString> extensions;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        extensions.insert(QString::fromLatin1(format).toLower());
    // Qt reads "jpeg" and "jpg" alike; the other names JPEG files have.
    if (extensions.contains(QStringLiteral("jpeg"))) {
        extensions.insert(QStringLiteral("jpe"));
        extensions.insert(QStringLiteral("jfif"));
    }
    // The program's own decoders: HEIF pictures (HEIC, AVIF) through libheif.
    for (const char* own : {"heic", "heif", "avif"})
        extensions.insert(QLatin1String(own));
    // Sorting replaces the set's arbitrary order, so the list and the "All Pictures" patterns come
    // out the same on every run.
    QStringList list(extensions.begin(), extensions.end());
    std::sort(list.begin(), list.end());
    return list;
}

QString PictureOpenFilter(const QStringList& extensions, const FilterText& text) {
    // say gives the text for key from the text function, or the English text when no function is
    // given.
    const auto say = [&text](const char* key, const char* english) {
        const QString fallback = QString::fromUtf8(english);
        return text ? text(QString::fromLatin1(key), fallback) : fallback;
    };
    // This is a std::map, so families are listed in the order of their names by QString's
    // case-sensitive comparison.
    std::map<QString, QStringList> families;
    QStringList all;
    for (const QString& extension : extensions) {
        families[FamilyOf(extension)].append(extension);
        all.append(AnyCasePattern(extension));
    }
    // The first two pairs are every picture's patterns joined by ';', then every file as "*".
    QStringList parts = {say("OpenPictures", "All Pictures"), all.join(QLatin1Char(';')),
                         say("OpenAllFiles", "All Files"), QStringLiteral("*")};
    // Each family gives a description of its plain extensions, such as "JPEG (*.jfif *.jpe *.jpeg
    // *.jpg)" for sorted input, followed by its any-case patterns.
    for (const auto& [family, members] : families) {
        QStringList shown, patterns;
        for (const QString& extension : members) {
            shown.append(QStringLiteral("*.") + extension);
            patterns.append(AnyCasePattern(extension));
        }
        parts.append(family + QStringLiteral(" (") + shown.join(QLatin1Char(' ')) +
                     QLatin1Char(')'));
        parts.append(patterns.join(QLatin1Char(';')));
    }
    // Descriptions and patterns alternate: description, patterns, description, patterns.
    return parts.join(QLatin1Char('|'));
}
