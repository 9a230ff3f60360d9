#pragma once
// What a document of a converted picture is made from, gathered by the window
// or the converter, and the bitmap of every cell.

#include "common/Product.h"
#include "common/TextCodec.h"
#include "convert/ArtText.h"
#include "convert/Glyphs.h"
#include "convert/Render.h"
#include "output/ImageWriter.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <QStringList>
#include <optional>

namespace tg {

struct ArtDocument {
    QImage Work;                  // the working image, one cell a pixel
    QStringList Lines;            // the text rows, two characters a pixel
    const ArtText* Art = nullptr; // the cells, for drawing them anew; may be null
    QColor Back = Qt::white;
    bool BackGiven = false; // terminal text keeps the terminal's background unless given
    QFont Font = DefaultRenderingFont();
    QString Title;
    QString Caption = Product::Caption; // the generator and the credit
    QString Site = Product::Site;       // the credit link
    // The rows of the rich text, in its font and colour.
    QStringList RichRows;
    QFont RichFont = DefaultRenderingFont();
    QColor RichColor = Qt::black;
    // The picture as an image: null to draw every cell of Art anew.
    QImage Bitmap;
    // The image encoding (a name ImageFormatFor gives); empty for the type's own.
    QByteArray Encoder;
    // The encoding of the plain text rows (txt); none for the rule of new text.
    std::optional<TextEncoding> Encoding;

    // The colours of the cells' glyphs: the cells' own where the style gives
    // them, else the working image's.
    QImage CellColors() const { return Art != nullptr && !Art->Fg.isNull() ? Art->Fg : Work; }
    // An image drawn from Art is made as it is written (OutputDocument's
    // Stream) instead of into bytes.
    bool Streamed = false;
    // The lines of a document made of lines are kept beside its bytes (the
    // window keeps them); without them a page is made as bytes alone.
    bool KeepLines = true;
};

// The size in pixels of the bitmap that holds every cell at the font's size.
// Needs a QGuiApplication for the font.
QSize ArtBitmapSize(const ArtDocument& document);

// A bitmap that holds every cell of the art, drawn as the window draws it.
// Needs a QGuiApplication for the font. Throws AppError when the bitmap cannot
// be allocated.
QImage ArtBitmap(const ArtDocument& document);

// The same bitmap drawn a strip at a time, as an encoder asks for it; each
// strip holds the pixels of those rows of ArtBitmap. The document's image,
// cells and font are copied or shared, so the strips outlive it.
StripImage ArtStrips(const ArtDocument& document);

} // namespace tg
