#include "output/ArtDocument.h"

#include "common/AppError.h"
#include "convert/Glyphs.h"

#include <algorithm>
#include <cmath>

namespace tg {

QSize ArtBitmapSize(const ArtDocument& document) {
    const int fontSize = std::max(1, document.Font.pointSize());
    if (document.Art != nullptr && document.Art->CellChars == 1) {
        GlyphCache glyphs(document.Font);
        const QSize extent =
            ArtExtent(*document.Art, GridOf(*document.Art, glyphs, fontSize), glyphs);
        return {std::max(1, extent.width()), std::max(1, extent.height())};
    }
    const double pitch = CellPitch(fontSize);
    return {std::max(1, int(std::ceil(pitch * document.Work.width()))),
            std::max(1, int(std::ceil(pitch * document.Work.height())))};
}

QImage ArtBitmap(const ArtDocument& document) {
    const int fontSize = std::max(1, document.Font.pointSize());
    QImage bitmap(ArtBitmapSize(document), QImage::Format_RGB32);
    if (bitmap.isNull())
        throw AppError(QStringLiteral("Cannot save image: out of memory"));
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
