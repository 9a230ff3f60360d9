#pragma once
// Where a picture reader puts the rows it decodes, one at a time.

#include <QSize>
#include <QString>
#include <QtGlobal>

namespace tg {

class PixelSink {
public:
    virtual ~PixelSink() = default;
    // Told the size of the rows to come (as stored, before any turn); a
    // non-empty text stops the reading with that reason.
    virtual QString Begin(QSize size) = 0;
    // Where the next row goes: width x 3 bytes of RGB.
    virtual uchar* Row() = 0;
    // The row is filled.
    virtual void Push() = 0;
    // True when the reading is to stop: the readers ask after each row.
    virtual bool Stopped() const { return false; }
};

// What a reader returns when the sink stopped it.
inline QString StoppedReading() {
    return QStringLiteral("stopped");
}

// One RGBA row composited on white into RGB, as drawing it on white would.
void RgbaOnWhite(const uchar* rgba, uchar* rgb, int width);

} // namespace tg
