/*
 * Maps each output type to its writer through one fixed table, and looks types up by -f name, path
 * extension and save-dialog number. BuildOutput calls the type's Write pointer, which turns an
 * ArtDocument into an OutputDocument. That document holds lines and bytes or, for a drawn image
 * streamed to its file, a Stream closure that draws and encodes strips only when WriteTo runs.
 * SaveOutput hands WriteTo to WriteFileAtomic, so an encoder failure inside a stream is thrown
 * during the file write itself. The path helpers split a name at the last "\", "/" or ":", so dots
 * in folder names are never taken for an extension.
 */
#include "output/OutputTypes.h"

#include "common/AppError.h"
#include "common/TextCodec.h"
#include "output/AnsiWriter.h"
#include "output/HtmlWriter.h"
#include "output/ImageWriter.h"
#include "output/RtfWriter.h"
#include "output/SvgWriter.h"
#include "output/TextWriter.h"

#include "common/SafeFile.h"

#include <QBuffer>
#include <QIODevice>
#include <algorithm>
#include <array>

namespace tg {

namespace {

// The lines in the encoding given, else in the system's code page when they
// fit it, else in UTF-8.
OutputDocument Lines(QStringList lines, std::optional<TextEncoding> encoding = std::nullopt) {
    OutputDocument out;
    // With an encoding given, the lines go through EncodeLines in that encoding; otherwise
    // LinesToBytes chooses between the code page and UTF-8. The lines are moved into the document
    // only after the bytes have been made from them.
    out.Bytes = encoding ? EncodeLines(lines, TextFormat{*encoding, false}) : LinesToBytes(lines);
    out.Lines = std::move(lines);
    return out;
}

OutputDocument WriteHtml(const OutputType&, const ArtDocument& document) {
    HtmlPage page;
    page.Work = document.CellColors();
    page.Art = document.Art;
    page.Lines = document.Lines;
    page.Back = document.Back;
    // A font sized in pixels reports a point size of -1; the floor of 1 keeps the page's font size
    // positive.
    page.FontSize = std::max(1, document.Font.pointSize());
    page.Title = document.Title;
    page.Caption = document.Caption;
    page.Site = document.Site;
    // Without KeepLines only the bytes are built and Lines stays empty. With it, the page is built
    // as lines and encoded by Lines without a forced encoding.
    if (!document.KeepLines)
        return {{}, BuildHtmlBytes(page), {}};
    return Lines(BuildHtml(page));
}

OutputDocument WriteText(const OutputType&, const ArtDocument& document) {
    // Text is the only writer here that passes the document's Encoding on.
    return Lines(BuildText(document.Lines, document.Caption, document.Site), document.Encoding);
}

OutputDocument WriteRichText(const OutputType&, const ArtDocument& document) {
    return {{}, BuildRtf(document.RichRows, document.RichFont, document.RichColor), {}};
}

OutputDocument WriteImage(const OutputType& type, const ArtDocument& document) {
    // An explicit Encoder wins. Otherwise the type's first extension is judged as if it ended a
    // file named "x", because ImageFormatFor reads the extension from a path: the jpg row's ".jpg"
    // gives "jpeg".
    const QByteArray encoder = !document.Encoder.isEmpty()
                                   ? document.Encoder
                                   : ImageFormatFor(QStringLiteral("x") + type.Extension());
    if (encoder.isEmpty())
        throw AppError(QStringLiteral("Cannot save image: unknown file type"));
    // Captured by value, so the streamed lambda can still build and throw the error after this
    // function has returned.
    const auto failed = [encoder] {
        return AppError(QStringLiteral("Cannot save image: the %1 encoder failed")
                            .arg(QString::fromLatin1(encoder)));
    };
    OutputDocument out;
    // A ready bitmap is encoded whole in memory; only art drawn from cells goes through strips.
    if (!document.Bitmap.isNull()) {
        out.Bytes = EncodeImage(document.Bitmap, encoder);
        if (out.Bytes.isEmpty())
            throw failed();
        return out;
    }
    // Every cell, drawn and encoded a strip at a time, as it is written when
    // the document is streamed.
    const StripImage strips = ArtStrips(document);
    // Not streamed: the strips are still drawn one at a time, but the encoded bytes collect in
    // out.Bytes through a QBuffer.
    if (!document.Streamed) {
        QBuffer buffer(&out.Bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!WriteImage(buffer, strips, encoder))
            throw failed();
        return out;
    }
    // Everything is captured by value, since the document may be written long after this call. A
    // short write returns false so the caller can report the file; any other failure belongs to
    // the encoder and throws.
    out.Stream = [strips, encoder, failed](QIODevice& device) {
        bool deviceFailed = false;
        if (WriteImage(device, strips, encoder, &deviceFailed))
            return true;
        if (deviceFailed)
            return false;
        throw failed();
    };
    return out;
}

OutputDocument WriteAnsi(const OutputType&, const ArtDocument& document) {
    // Without cell art, an empty document is returned: no lines, no bytes and no stream.
    if (document.Art == nullptr)
        return {};
    return {{},
            BuildAnsi(document.Work, *document.Art,
                      document.BackGiven ? std::optional<QColor>(document.Back) : std::nullopt),
            {}};
}

OutputDocument WriteSvg(const OutputType&, const ArtDocument& document) {
    if (document.Art == nullptr)
        return {};
    return {{}, BuildSvg(document), {}};
}

// The rows as UTF-8 text with line feeds, without the credit.
OutputDocument WriteUtf8(const OutputType&, const ArtDocument& document) {
    OutputDocument out;
    for (const QString& line : document.Lines)
        out.Bytes += line.toUtf8() + '\n';
    out.Lines = document.Lines;
    return out;
}

// Row order matters. OutputTypes returns it as the dialog's order, SaveTypeExtension falls back to
// the first row, and OutputTypeForPath takes the first row that matches. Rows with a null filter
// and save type 0 stay out of the dialog. ansi and utf8 have no extension, so no path maps to
// them.
const std::array<OutputType, 10> Table{{
    {"html", "HTML Files (*.htm)", 1, ".htm;.html", false, WriteHtml},
    {"txt", "TXT Files (*.txt)", 2, ".txt", false, WriteText},
    {"rtf", "Rich Text (*.rtf)", 3, ".rtf", false, WriteRichText},
    {"bmp", "BMP Image (*.bmp)", 4, ".bmp", true, WriteImage},
    {"jpg", "JPG Image (*.jpg)", 5, ".jpg;.jpeg;.jpe;.jif", true, WriteImage},
    {"gif", "GIF Image (*.gif)", 6, ".gif", true, WriteImage},
    {"png", "PNG Image (*.png)", 7, ".png", true, WriteImage},
    {"ansi", nullptr, 0, "", false, WriteAnsi},
    {"svg", nullptr, 0, ".svg", true, WriteSvg},
    {"utf8", nullptr, 0, "", false, WriteUtf8},
}};

// Index of the first character of the file name within a path.
qsizetype NameStart(const QString& path) {
    // Takes the last of the three separators, or -1 when there is none, so the name then starts at
    // 0. For "C:\a.b\c.txt" the backslash at 6 wins and the name starts at 7.
    const qsizetype separator =
        std::max({path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')),
                  path.lastIndexOf(QLatin1Char(':'))});
    return separator + 1;
}

} // namespace

QString OutputType::Extension() const {
    // section(';', 0, 0) keeps the text before the first ';': ".jpg;.jpeg;.jpe;.jif" gives ".jpg",
    // and an empty list gives an empty string.
    return QString::fromLatin1(Extensions).section(QLatin1Char(';'), 0, 0);
}

std::span<const OutputType> OutputTypes() {
    return Table;
}

const OutputType* OutputTypeNamed(const QString& name) {
    for (const OutputType& type : Table)
        if (name.compare(QLatin1String(type.Name), Qt::CaseInsensitive) == 0)
            return &type;
    return nullptr;
}

const OutputType* OutputTypeForPath(const QString& path) {
    // The extension is whatever ReplaceExtension would cut off. For "dir.v1/pic.JPEG" the stripped
    // name is "dir.v1/pic", leaving ".jpeg" after lowering, which the jpg row lists. A name with
    // no dot after its last separator yields an empty extension and null.
    const QString extension = path.mid(ReplaceExtension(path, QString()).size()).toLower();
    if (extension.isEmpty())
        return nullptr;
    for (const OutputType& type : Table)
        if (QString::fromLatin1(type.Extensions).split(QLatin1Char(';')).contains(extension))
            return &type;
    return nullptr;
}

const OutputType* OutputTypeOfSave(int saveType) {
    for (const OutputType& type : Table)
        if (type.SaveType != 0 && type.SaveType == saveType)
            return &type;
    return nullptr;
}

QString OutputTypeNames(const QString& separator) {
    QStringList names;
    for (const OutputType& type : Table)
        names << QString::fromLatin1(type.Name);
    return names.join(separator);
}

QString SaveFilter() {
    QStringList entries;
    for (const OutputType& type : Table)
        if (type.Filter != nullptr)
            entries << QString::fromLatin1(type.Filter) + QLatin1Char('|') + QLatin1Char('*') +
                           type.Extension();
    return entries.join(QLatin1Char('|'));
}

QString SaveTypeExtension(int type) {
    const OutputType* found = OutputTypeOfSave(type);
    // Unknown numbers fall back to the table's first row, so 0 or 8 give ".htm".
    return (found != nullptr ? *found : Table.front()).Extension();
}

bool OutputDocument::WriteTo(QIODevice& device) const {
    // A stream takes precedence over Bytes. Otherwise, success means the device accepted every
    // byte, and a short write is a failure.
    if (Stream)
        return Stream(device);
    return device.write(Bytes) == Bytes.size();
}

void SaveOutput(const QString& path, const OutputDocument& document) {
    WriteFileAtomic(path, [&document](QIODevice& device) { return document.WriteTo(device); });
}

OutputDocument BuildOutput(const OutputType& type, const ArtDocument& document) {
    return type.Write(type, document);
}

QString ReplaceExtension(const QString& name, const QString& extension) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot before the name's start belongs to a folder. "a.d/file" gets the extension appended,
    // while "a.d/file.txt" has ".txt" replaced. For ".bashrc" the dot sits at the name's start, so
    // the whole name counts as an extension.
    if (dot >= NameStart(name))
        return name.left(dot) + extension;
    return name + extension;
}

QString TitleOf(const QString& path) {
    const QString name = path.mid(NameStart(path));
    // The first dot cuts: "dir/pic.tar.gz" gives "pic", while "pic" and ".rc" both give an empty
    // title.
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.left(dot);
}

} // namespace tg
