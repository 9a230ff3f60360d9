/*
 * Decodes HEIF pictures through libheif, which is loaded at run time with dlopen, so without the
 * library the decoder returns a message instead. Library resolves the needed functions once into a
 * static Heif table whose Ok is set only when all of them were found. LooksLikeHeif checks the
 * leading ftyp box's brand. DecodeHeif reads the primary image, applies the caller's size check,
 * decodes to interleaved 8-bit RGB or RGBA, and hands each row to a PixelSink. Each libheif object
 * is held by a unique_ptr with its release function, so every early return frees it.
 */
#include "convert/HeifDecode.h"

#include <algorithm>
#include <dlfcn.h>
#include <libheif/heif.h>
#include <memory>
#include <type_traits>

namespace tg {

namespace {

// libheif and its codecs are loaded at the first HEIF picture, not at the
// start of every program.
struct Heif {
    // Each member has the exact type of the libheif function it will point to, so calls through it
    // are checked against heif.h.
    decltype(&heif_context_alloc) ContextAlloc = nullptr;
    decltype(&heif_context_free) ContextFree = nullptr;
    decltype(&heif_context_read_from_memory_without_copy) ReadFromMemory = nullptr;
    decltype(&heif_context_get_primary_image_handle) PrimaryHandle = nullptr;
    decltype(&heif_image_handle_release) HandleRelease = nullptr;
    decltype(&heif_image_handle_get_width) HandleWidth = nullptr;
    decltype(&heif_image_handle_get_height) HandleHeight = nullptr;
    decltype(&heif_image_handle_has_alpha_channel) HandleAlpha = nullptr;
    decltype(&heif_decode_image) Decode = nullptr;
    decltype(&heif_image_release) ImageRelease = nullptr;
    decltype(&heif_image_get_width) ImageWidth = nullptr;
    decltype(&heif_image_get_height) ImageHeight = nullptr;
    decltype(&heif_image_get_plane_readonly) Plane = nullptr;
    bool Ok = false;
};

const Heif& Library() {
    // A function-local static is initialised once, even under concurrent first calls, so the
    // library is opened and searched at most once. A failed open leaves every pointer null and Ok
    // false.
    static const Heif library = [] {
        Heif heif;
        void* handle = ::dlopen("libheif.so.1", RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            return heif;
        bool all = true;
        // function is a reference to a member pointer, and removing the reference gives the
        // pointer type for dlsym's result. A single missing symbol makes all false.
        const auto find = [&](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(
                ::dlsym(handle, name));
            all = all && function != nullptr;
        };
        find(heif.ContextAlloc, "heif_context_alloc");
        find(heif.ContextFree, "heif_context_free");
        find(heif.ReadFromMemory, "heif_context_read_from_memory_without_copy");
        find(heif.PrimaryHandle, "heif_context_get_primary_image_handle");
        find(heif.HandleRelease, "heif_image_handle_release");
        find(heif.HandleWidth, "heif_image_handle_get_width");
        find(heif.HandleHeight, "heif_image_handle_get_height");
        find(heif.HandleAlpha, "heif_image_handle_has_alpha_channel");
        find(heif.Decode, "heif_decode_image");
        find(heif.ImageRelease, "heif_image_release");
        find(heif.ImageWidth, "heif_image_get_width");
        find(heif.ImageHeight, "heif_image_get_height");
        find(heif.Plane, "heif_image_get_plane_readonly");
        heif.Ok = all;
        return heif;
    }();
    return library;
}

} // namespace

bool LooksLikeHeif(QByteArrayView head) {
    // In an ISO base media file, the first box's type sits at bytes 4 to 7 and its major brand at
    // 8 to 11. Fewer than 12 bytes never match.
    if (head.size() < 12 || head.sliced(4, 4) != QByteArrayView("ftyp"))
        return false;
    static const char* const Brands[] = {"heic", "heix", "hevc", "hevx", "heim",
                                         "heis", "mif1", "msf1", "avif", "avis"};
    // Only the major brand is compared, four bytes each.
    const QByteArrayView brand = head.sliced(8, 4);
    return std::any_of(std::begin(Brands), std::end(Brands),
                       [&](const char* b) { return brand == QByteArrayView(b, 4); });
}

QString DecodeHeif(const QByteArray& bytes, const std::function<QString(QSize)>& sizeRefusal,
                   PixelSink& sink) {
    const QString unreadable = QStringLiteral(" ");
    const Heif& heif = Library();
    if (!heif.Ok)
        return QStringLiteral("HEIF pictures need libheif, which is not installed");
    // The handle and image below are declared later, so they are released before the context on
    // every return.
    std::unique_ptr<heif_context, void (*)(heif_context*)> context(heif.ContextAlloc(),
                                                                   heif.ContextFree);
    if (!context)
        return unreadable;
    // The read without copying points into bytes, which outlives the context because both last
    // through this call.
    if (heif.ReadFromMemory(context.get(), bytes.constData(), size_t(bytes.size()), nullptr).code !=
        heif_error_Ok)
        return unreadable;
    heif_image_handle* rawHandle = nullptr;
    if (heif.PrimaryHandle(context.get(), &rawHandle).code != heif_error_Ok)
        return unreadable;
    std::unique_ptr<heif_image_handle, void (*)(const heif_image_handle*)> handle(
        rawHandle, heif.HandleRelease);
    const QSize size(heif.HandleWidth(handle.get()), heif.HandleHeight(handle.get()));
    // A zero or negative dimension counts as unreadable.
    if (size.isEmpty())
        return unreadable;
    // The size is checked before decoding, so an oversized picture is refused before its pixels
    // are allocated.
    if (sizeRefusal) {
        if (const QString why = sizeRefusal(size); !why.isEmpty())
            return why;
    }
    // With alpha, the image is decoded as RGBA and passed through RgbaOnWhite. Without alpha, it
    // is decoded as RGB and copied three bytes a pixel.
    const bool alpha = heif.HandleAlpha(handle.get()) != 0;
    heif_image* rawImage = nullptr;
    if (heif.Decode(handle.get(), &rawImage, heif_colorspace_RGB,
                    alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, nullptr)
            .code != heif_error_Ok)
        return unreadable;
    std::unique_ptr<heif_image, void (*)(const heif_image*)> image(rawImage, heif.ImageRelease);
    const QSize decoded(heif.ImageWidth(image.get(), heif_channel_interleaved),
                        heif.ImageHeight(image.get(), heif_channel_interleaved));
    int stride = 0;
    const uint8_t* pixels = heif.Plane(image.get(), heif_channel_interleaved, &stride);
    if (pixels == nullptr || decoded.isEmpty())
        return unreadable;
    // Turns and crops from the file can make the decoded size differ from the handle's, so the
    // check is repeated for the new size.
    if (decoded != size && sizeRefusal) {
        if (const QString why = sizeRefusal(decoded); !why.isEmpty())
            return why;
    }
    // The sink can refuse the size as well, and its message is returned unchanged.
    if (const QString why = sink.Begin(decoded); !why.isEmpty())
        return why;
    for (int y = 0; y < decoded.height(); ++y) {
        // stride is libheif's bytes per row, which can exceed the pixel bytes of a row.
        const uint8_t* row = pixels + qsizetype(stride) * y;
        uchar* target = sink.Row();
        if (alpha)
            RgbaOnWhite(row, target, decoded.width());
        else
            std::copy(row, row + 3 * decoded.width(), target);
        sink.Push();
        // Checked after every row, so a stop ends the decoding within one row.
        if (sink.Stopped())
            return StoppedReading();
    }
    return QString();
}

} // namespace tg
