/*
 * Sizes and draws the bitmap of a converted picture. ArtBitmapSize measures art of one character a
 * cell by its glyph grid, and any other document by a fixed pitch per working-image pixel.
 * ArtBitmap allocates that whole bitmap and draws it in one go. ArtStrips gives back a size and a
 * callback that draws any band of rows on demand. The callback keeps its own copies or shared
 * pointers of the art, the glyph cache, the grid and an RGB888 image, so it can run after the
 * document is gone.
 */
#include "output/ArtDocument.h"

#include "common/AppError.h"
#include "convert/Glyphs.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace tg {

QSize ArtBitmapSize(const ArtDocument& document) {
    // A font set by pixel size reports a point size of -1, so the size is clamped to at least 1.
    const int fontSize = std::max(1, document.Font.pointSize());
    if (document.Art != nullptr && document.Art->CellChars == 1) {
        GlyphCache glyphs(document.Font);
        const QSize extent =
            ArtExtent(*document.Art, GridOf(*document.Art, glyphs, fontSize), glyphs);
        return {std::max(1, extent.width()), std::max(1, extent.height())};
    }
    // With a hypothetical pitch of 6.5 and a working image 3 pixels wide, the width is ceil(19.5)
    // = 20; either side is at least 1.
    const double pitch = CellPitch(fontSize);
    return {std::max(1, int(std::ceil(pitch * document.Work.width()))),
            std::max(1, int(std::ceil(pitch * document.Work.height())))};
}

StripImage ArtStrips(const ArtDocument& document) {
    const int fontSize = std::max(1, document.Font.pointSize());
    const QSize size = ArtBitmapSize(document);
    StripImage strips;
    strips.Width = size.width();
    strips.Height = size.height();
    // The art is copied, not pointed to, so the strip callback does not depend on the document's
    // lifetime.
    const std::shared_ptr<const ArtText> art =
        document.Art != nullptr ? std::make_shared<const ArtText>(*document.Art) : nullptr;
    const auto glyphs = std::make_shared<GlyphCache>(document.Font);
    const CellGrid grid = art != nullptr ? GridOf(*art, *glyphs, fontSize) : CellGrid{};
    const QImage work = document.Work.format() == QImage::Format_RGB888
                            ? document.Work
                            : document.Work.convertToFormat(QImage::Format_RGB888);
    const QColor back = document.Back;
    // One buffer serves every strip while the last one given out is let go.
    const auto buffer = std::make_shared<QImage>();
    strips.Strip = [art, glyphs, grid, work, back, buffer, width = size.width()](int top,
                                                                                 int rows) {
        QImage& strip = *buffer;
        // A new image is allocated when the size changes or when a caller still holds the previous
        // strip, so drawing never alters an image that was already handed out.
        if (strip.width() != width || strip.height() != rows || !strip.isDetached())
            strip = QImage(width, rows, QImage::Format_RGB32);
        // On failed allocation the null strip is returned undrawn, for the caller to detect.
        if (strip.isNull())
            return strip;
        if (art == nullptr)
            strip.fill(back);
        else
            DrawArt(strip, work, *art, *glyphs, grid, back, QPoint(0, top));
        return strip;
    };
    return strips;
}

QImage ArtBitmap(const ArtDocument& document) {
    const int fontSize = std::max(1, document.Font.pointSize());
    QImage bitmap(ArtBitmapSize(document), QImage::Format_RGB32);
    // The whole bitmap is allocated at once, so a large size can fail here, unlike the strip path.
    if (bitmap.isNull())
        throw AppError(QStringLiteral("Cannot save image: out of memory"));
    // Without cells the bitmap is just the background colour.
    if (document.Art == nullptr) {
        bitmap.fill(document.Back);
        return bitmap;
    }
    GlyphCache glyphs(document.Font);
    DrawArt(bitmap, document.Work, *document.Art, glyphs, GridOf(*document.Art, glyphs, fontSize),
            document.Back);
    return bitmap;
}

} // namespace tg
