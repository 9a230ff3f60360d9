/*
 * Reads each preview picture on its own thread, one reading at a time across the window through
 * PictureReadingLock. Show stops the reading under way by setting its shared flag, which the
 * request's Progress callback passes to the reader, and then starts a new reading. The finished
 * handler shows the result only while its flag is still Stop.
 */
#include "app/PicturePreview.h"

#include "convert/Picture.h"

#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QThread>

namespace {

// A picture of more than this is not previewed: its reading would take
// seconds of the machine for a thumbnail.
constexpr qint64 MaxPreviewPixels = 100'000'000;

} // namespace

// This is a function-local static, so one lock is made on first use and every caller shares it.
std::mutex& PictureReadingLock() {
    static std::mutex lock;
    return lock;
}

PicturePreview::PicturePreview(QWidget* parent) : QLabel(parent) {
    setFixedSize(160, 160);
    setAlignment(Qt::AlignCenter);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
}

PicturePreview::~PicturePreview() {
    if (Stop != nullptr)
        Stop->store(true);
}

void PicturePreview::hideEvent(QHideEvent* event) {
    Show(QString());
    QLabel::hideEvent(event);
}

void PicturePreview::Show(const QString& path) {
    if (Stop != nullptr)
        Stop->store(true);
    Stop.reset();
    setPixmap(QPixmap());
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;

    // Each reading gets a fresh flag. The thread, the progress callback and the finished handler
    // each hold it, so it can outlive the preview.
    auto stop = std::make_shared<std::atomic<bool>>(false);
    const QSize box = size();
    tg::PictureRequest request;
    request.TargetWidth = box.width();
    request.Cover = [box](QSize picture) { return picture.scaled(box, Qt::KeepAspectRatio); };
    request.Refusal = [](QSize picture) {
        return qint64(picture.width()) * picture.height() > MaxPreviewPixels
                   ? QStringLiteral("large")
                   : QString();
    };
    request.Progress = [stop](qint64, qint64) { return stop->load(); };
    auto shown = std::make_shared<QImage>();
    // The image passes through a shared object from the reading thread to the finished handler on
    // the GUI thread.
    QThread* reader = QThread::create([path, request, box, shown, stop] {
        const std::lock_guard<std::mutex> reading(PictureReadingLock());
        // A reading stopped while it waited for the lock ends without reading.
        if (stop->load())
            return;
        const QImage image = tg::LoadPicture(path, request).Image;
        if (!image.isNull())
            *shown = image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    });
    connect(reader, &QThread::finished, reader, &QObject::deleteLater);
    // Only the reading asked for last shows; one stopped or taken over says
    // nothing, and none speaks once the preview is gone.
    connect(reader, &QThread::finished, this, [this, stop, shown] {
        if (Stop != stop)
            return;
        Stop.reset();
        if (!shown->isNull())
            setPixmap(QPixmap::fromImage(*shown));
    });
    Stop = stop;
    reader->start();
}
