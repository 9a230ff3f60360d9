#include "convert/JpegDecode.h"

#include <csetjmp>
#include <cstdio>
#include <vector>
// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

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

// Everything that a longjmp may leave lives outside this frame.
bool Decode(jpeg_decompress_struct& info, ErrorManager& errors, const QByteArray& bytes, int scale,
            PixelSink& sink, QString& refusal, std::vector<uchar>& cmyk) {
    if (setjmp(errors.Jump) != 0)
        return false;
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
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

QString DecodeJpeg(const QByteArray& bytes, int scale, PixelSink& sink) {
    jpeg_decompress_struct info;
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.Base);
    errors.Base.error_exit = ErrorExit;
    errors.Base.output_message = Silent;
    errors.Message[0] = '\0';
    errors.TooManyScans = false;
    jpeg_create_decompress(&info);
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

} // namespace tg
