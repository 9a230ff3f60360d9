#pragma once
// The picture under the cursor of a file dialog, shown beside its list. The
// picture is read off the GUI thread through the picture readers (with their
// checks; only the level that fills the preview is made), so a large file
// never holds the dialog: choosing another file, or closing the dialog,
// stops the reading under way and empties the preview until the new picture
// is there.

#include <QLabel>
#include <atomic>
#include <memory>
#include <mutex>

// Held by every reading of a picture in the window (the previews' and the
// picture opened), so that their pixels are never in memory at once: a
// reading waits for the one before it, which a preview's stop ends early
// (a reader that decodes a picture whole ends when it is done).
std::mutex& PictureReadingLock();

class PicturePreview : public QLabel {
    Q_OBJECT
public:
    explicit PicturePreview(QWidget* parent = nullptr);
    ~PicturePreview() override;

    // Shows the picture at path, or nothing for an empty path, a path that
    // is not a file or a file that is not a picture the readers take.
    void Show(const QString& path);
    // True while a picture is being read.
    bool Reading() const { return Stop != nullptr; }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    std::shared_ptr<std::atomic<bool>> Stop;
};
