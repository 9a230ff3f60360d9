#include "convert/JpegDecode.h"

#include <QIODevice>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>
// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>
// After jpeglib.h.
#include <jerror.h>

namespace tg {

namespace {

struct ErrorManager {
    jpeg_error_mgr Base;
    std::jmp_buf Jump;
    char Message[JMSG_LENGTH_MAX];
    bool TooManyScans;
};

void ErrorExit(j_common_ptr info) {
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, errors->Message);
    std::longjmp(errors->Jump, 1);
}

// Warnings (a truncated file, say) are not printed; the decoder goes on as
// Qt's reader does.
void Silent(j_common_ptr) {}

// Called as the decoder works through its input: a progressive file with
// more scans than any encoder writes is given up.
void Progress(j_common_ptr info) {
    auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->input_scan_number > MaxJpegScans) {
        auto* errors = reinterpret_cast<ErrorManager*>(info->err);
        errors->TooManyScans = true;
        std::longjmp(errors->Jump, 1);
    }
}

// A source that reads the device a block at a time, so that the file is
// never whole in memory. Past the end it gives an end of image, with a
// warning, as libjpeg's own sources do.
struct DeviceSource {
    jpeg_source_mgr Base;
    QIODevice* Device;
    std::unique_ptr<JOCTET[]> Block;
    size_t BlockBytes;
};

void StartSource(j_decompress_ptr) {}

boolean FillSource(j_decompress_ptr info) {
    auto* source = reinterpret_cast<DeviceSource*>(info->src);
    const qint64 got = source->Device->read(reinterpret_cast<char*>(source->Block.get()),
                                            qint64(source->BlockBytes));
    if (got <= 0) {
        static const JOCTET End[2] = {0xFF, JPEG_EOI};
        WARNMS(info, JWRN_JPEG_EOF);
        source->Base.next_input_byte = End;
        source->Base.bytes_in_buffer = 2;
        return TRUE;
    }
    source->Base.next_input_byte = source->Block.get();
    source->Base.bytes_in_buffer = size_t(got);
    return TRUE;
}

void SkipSource(j_decompress_ptr info, long count) {
    if (count <= 0)
        return;
    jpeg_source_mgr& base = *info->src;
    while (count > long(base.bytes_in_buffer)) {
        count -= long(base.bytes_in_buffer);
        FillSource(info);
    }
    base.next_input_byte += count;
    base.bytes_in_buffer -= size_t(count);
}

void EndSource(j_decompress_ptr) {}

// Everything that a longjmp may leave lives outside this frame. Without
// bytes, the source is set already.
bool Decode(jpeg_decompress_struct& info, ErrorManager& errors, const QByteArray* bytes, int scale,
            PixelSink& sink, QString& refusal, std::vector<uchar>& cmyk) {
    if (setjmp(errors.Jump) != 0)
        return false;
    if (bytes != nullptr)
        jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes->constData()),
                     static_cast<unsigned long>(bytes->size()));
    jpeg_read_header(&info, TRUE);
    const bool inkColours = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = inkColours ? JCS_CMYK : JCS_RGB;
    info.scale_num = 1;
    info.scale_denom = unsigned(scale);
    jpeg_start_decompress(&info);
    const int width = int(info.output_width);
    refusal = sink.Begin(QSize(width, int(info.output_height)));
    if (!refusal.isEmpty())
        return false;
    if (inkColours)
        cmyk.resize(size_t(width) * 4);
    while (info.output_scanline < info.output_height) {
        uchar* row = sink.Row();
        JSAMPROW rows[1] = {inkColours ? cmyk.data() : row};
        if (jpeg_read_scanlines(&info, rows, 1) != 1)
            break;
        if (inkColours) {
            // As Qt's reader reads them: inverted inks, as Adobe writes them.
            const uchar* in = cmyk.data();
            for (int x = 0; x < width; ++x, in += 4, row += 3) {
                const int k = in[3];
                row[0] = uchar(k * in[0] / 255);
                row[1] = uchar(k * in[1] / 255);
                row[2] = uchar(k * in[2] / 255);
            }
        }
        sink.Push();
        if (sink.Stopped()) {
            refusal = StoppedReading();
            return false;
        }
    }
    jpeg_finish_decompress(&info);
    return true;
}

} // namespace

namespace {

// The orientation tag of the first directory of an Exif segment's TIFF
// data; 1 without one, 0 when the data is out of the plain case.
int ExifOrientation(const uchar* tiff, size_t size) {
    if (size < 8)
        return 0;
    const bool little = tiff[0] == 'I' && tiff[1] == 'I';
    if (!little && !(tiff[0] == 'M' && tiff[1] == 'M'))
        return 0;
    const auto u16 = [&](size_t at) {
        return little ? uint(tiff[at] | tiff[at + 1] << 8) : uint(tiff[at] << 8 | tiff[at + 1]);
    };
    const auto u32 = [&](size_t at) {
        return little ? u16(at) | u16(at + 2) << 16 : u16(at) << 16 | u16(at + 2);
    };
    if (u16(2) != 0x2A)
        return 0;
    const size_t directory = u32(4);
    if (directory < 8 || directory + 2 > size)
        return 0;
    const size_t entries = u16(directory);
    if (directory + 2 + entries * 12 + 4 > size)
        return 0;
    for (size_t i = 0; i < entries; ++i) {
        const size_t entry = directory + 2 + i * 12;
        if (u16(entry) != 0x0112)
            continue;
        const uint value = u16(entry + 8);
        if (u16(entry + 2) != 3 || u32(entry + 4) != 1 || value < 1 || value > 8)
            return 0;
        return int(value);
    }
    // Qt's reader looks further, into the thumbnail's directory.
    return u32(directory + 2 + entries * 12) == 0 ? 1 : 0;
}

} // namespace

std::optional<JpegHeader> ReadJpegHeader(const QByteArray& bytes) {
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    const size_t size = size_t(bytes.size());
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return std::nullopt;
    JpegHeader header;
    bool exif = false;
    size_t at = 2;
    for (;;) {
        if (at + 4 > size || data[at] != 0xFF)
            return std::nullopt;
        while (at + 4 <= size && data[at + 1] == 0xFF)
            ++at;
        if (at + 4 > size)
            return std::nullopt;
        const uchar marker = data[at + 1];
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        if (marker == 0xD8 || marker == 0xD9)
            return std::nullopt;
        const size_t length = size_t(data[at + 2]) << 8 | data[at + 3];
        if (length < 2 || at + 2 + length > size)
            return std::nullopt;
        const uchar* segment = data + at + 4;
        const size_t segmentSize = length - 2;
        if (marker == 0xDA)
            return header.Size.isEmpty() ? std::nullopt : std::optional(header);
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (!header.Size.isEmpty() || segmentSize < 6)
                return std::nullopt;
            header.Size = QSize(segment[3] << 8 | segment[4], segment[1] << 8 | segment[2]);
            if (header.Size.isEmpty())
                return std::nullopt;
        } else if (marker == 0xE1) {
            if (exif || segmentSize < 6 || std::memcmp(segment, "Exif\0\0", 6) != 0)
                return std::nullopt;
            exif = true;
            header.Orientation = ExifOrientation(segment + 6, segmentSize - 6);
            if (header.Orientation == 0)
                return std::nullopt;
        }
        at += 2 + length;
    }
}

namespace {

// Decodes from the bytes, or else from the source.
QString DecodeWith(const QByteArray* bytes, jpeg_source_mgr* source, int scale, PixelSink& sink) {
    jpeg_decompress_struct info;
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.Base);
    errors.Base.error_exit = ErrorExit;
    errors.Base.output_message = Silent;
    errors.Message[0] = '\0';
    errors.TooManyScans = false;
    jpeg_create_decompress(&info);
    if (source != nullptr)
        info.src = source;
    jpeg_progress_mgr progress{};
    progress.progress_monitor = Progress;
    info.progress = &progress;
    QString refusal;
    std::vector<uchar> cmyk;
    const bool decoded = Decode(info, errors, bytes, scale, sink, refusal, cmyk);
    jpeg_destroy_decompress(&info);
    if (decoded)
        return QString();
    if (!refusal.isEmpty())
        return refusal;
    if (errors.TooManyScans)
        return QStringLiteral("more than %1 scans").arg(MaxJpegScans);
    // libjpeg's own words are not for the user.
    return QStringLiteral(" ");
}

} // namespace

QString DecodeJpeg(const QByteArray& bytes, int scale, PixelSink& sink) {
    return DecodeWith(&bytes, nullptr, scale, sink);
}

QString DecodeJpeg(QIODevice& device, int scale, PixelSink& sink) {
    // Large blocks: the decoder's fast path needs a whole block in memory.
    constexpr size_t BlockBytes = size_t(1) << 20;
    DeviceSource source{};
    source.Device = &device;
    source.Block.reset(new JOCTET[BlockBytes]);
    source.BlockBytes = BlockBytes;
    source.Base.init_source = StartSource;
    source.Base.fill_input_buffer = FillSource;
    source.Base.skip_input_data = SkipSource;
    source.Base.resync_to_restart = jpeg_resync_to_restart;
    source.Base.term_source = EndSource;
    return DecodeWith(nullptr, &source.Base, scale, sink);
}

} // namespace tg
