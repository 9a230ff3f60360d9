#include "convert/HeifDecode.h"

#include <algorithm>
#include <libheif/heif.h>
#include <memory>

namespace tg {

bool LooksLikeHeif(QByteArrayView head) {
    if (head.size() < 12 || head.sliced(4, 4) != QByteArrayView("ftyp"))
        return false;
    static const char* const Brands[] = {"heic", "heix", "hevc", "hevx", "heim",
                                         "heis", "mif1", "msf1", "avif", "avis"};
    const QByteArrayView brand = head.sliced(8, 4);
    return std::any_of(std::begin(Brands), std::end(Brands),
                       [&](const char* b) { return brand == QByteArrayView(b, 4); });
}

QString DecodeHeif(const QByteArray& bytes, const std::function<QString(QSize)>& sizeRefusal,
                   PixelSink& sink) {
    const QString unreadable = QStringLiteral(" ");
    std::unique_ptr<heif_context, void (*)(heif_context*)> context(heif_context_alloc(),
                                                                   heif_context_free);
    if (!context)
        return unreadable;
    if (heif_context_read_from_memory_without_copy(context.get(), bytes.constData(),
                                                   size_t(bytes.size()), nullptr)
            .code != heif_error_Ok)
        return unreadable;
    heif_image_handle* rawHandle = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &rawHandle).code != heif_error_Ok)
        return unreadable;
    std::unique_ptr<heif_image_handle, void (*)(const heif_image_handle*)> handle(
        rawHandle, heif_image_handle_release);
    const QSize size(heif_image_handle_get_width(handle.get()),
                     heif_image_handle_get_height(handle.get()));
    if (size.isEmpty())
        return unreadable;
    if (sizeRefusal) {
        if (const QString why = sizeRefusal(size); !why.isEmpty())
            return why;
    }
    const bool alpha = heif_image_handle_has_alpha_channel(handle.get()) != 0;
    heif_image* rawImage = nullptr;
    if (heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB,
                          alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                          nullptr)
            .code != heif_error_Ok)
        return unreadable;
    std::unique_ptr<heif_image, void (*)(const heif_image*)> image(rawImage, heif_image_release);
    const QSize decoded(heif_image_get_width(image.get(), heif_channel_interleaved),
                        heif_image_get_height(image.get(), heif_channel_interleaved));
    int stride = 0;
    const uint8_t* pixels =
        heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    if (pixels == nullptr || decoded.isEmpty())
        return unreadable;
    if (decoded != size && sizeRefusal) {
        if (const QString why = sizeRefusal(decoded); !why.isEmpty())
            return why;
    }
    if (const QString why = sink.Begin(decoded); !why.isEmpty())
        return why;
    for (int y = 0; y < decoded.height(); ++y) {
        const uint8_t* row = pixels + qsizetype(stride) * y;
        uchar* target = sink.Row();
        if (alpha)
            RgbaOnWhite(row, target, decoded.width());
        else
            std::copy(row, row + 3 * decoded.width(), target);
        sink.Push();
        if (sink.Stopped())
            return StoppedReading();
    }
    return QString();
}

} // namespace tg
