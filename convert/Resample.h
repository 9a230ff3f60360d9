#pragma once
// Resampling the picture into the working image.

#include <QImage>
#include <vector>

namespace tg {

// Height of the working image for a picture of w x h at the given width:
// width * h div w, at least 1 and at most the largest int.
int WorkHeight(int width, int pictureWidth, int pictureHeight);

// Linear resampling of an RGB888 image to w x h; the identity when the size
// does not change; null when the result cannot be allocated.
QImage ResampleLinear(const QImage& source, int width, int height);

// The picture with a chain of halved copies, so that a small working image is
// made from a level close to its size: each resample costs in proportion to
// the target, not to the picture, and heavy reductions do not alias.
class ImagePyramid {
public:
    ImagePyramid() = default;
    // below: the levels under the picture where they were made with it (see
    // LevelBuilder); without all of them, the picture is halved here.
    explicit ImagePyramid(QImage picture, std::vector<QImage> below = {});

    bool IsEmpty() const { return Levels.empty() || Levels.front().isNull(); }
    const QImage& Picture() const;
    int Width() const { return IsEmpty() ? 0 : Levels.front().width(); }
    int Height() const { return IsEmpty() ? 0 : Levels.front().height(); }

    // The picture resampled to width x height, by default WorkHeight of the
    // width; null when empty.
    QImage Resample(int width, int height = 0) const;
    // The smallest stored level at least as large as size in both directions
    // (the picture itself when none is smaller): a cheap source for previews.
    const QImage& LevelAtLeast(QSize size) const;
    // The stored levels, the largest first.
    const std::vector<QImage>& StoredLevels() const { return Levels; }

private:
    std::vector<QImage> Levels; // level 0 is the picture itself
};

// An RGB888 image at half the size, each pixel the mean of a 2 x 2 block.
QImage HalveImage(const QImage& source);
// One row of that image from the two RGB888 rows above it, at least
// 2 x outWidth pixels each.
void HalveRows(const uchar* r0, const uchar* r1, uchar* d, int outWidth);

// The sizes of the levels an ImagePyramid of a picture of this size holds,
// the picture's own first.
std::vector<QSize> PyramidSizes(QSize picture);
// The index of the level the pyramid reads for a target of this size: the
// smallest level at least as large in both directions, else the picture.
int PyramidLevelFor(const std::vector<QSize>& sizes, QSize target);

// Builds one level of a picture's pyramid from the picture's rows as they
// arrive, top to bottom, keeping two rows of each larger level: the level
// holds the same pixels as the pyramid's, without the picture ever being
// whole in memory. The levels below it are made as its rows are.
class LevelBuilder {
public:
    // The picture's size and the index of the level to build (see
    // PyramidSizes); Ok() is false when its memory cannot be had.
    LevelBuilder(QSize picture, int level);
    bool Ok() const { return !Level.isNull(); }
    // Where the next row of the picture goes: 3 x width bytes of RGB888.
    uchar* NextRow();
    // The row given by NextRow is filled.
    void Push();
    // The rows pushed so far.
    int Rows() const { return Pushed; }
    // The level (its rows below the last one made are undefined).
    QImage Take() { return std::move(Level); }
    // The levels below it, largest first; none when their memory could not
    // be had.
    std::vector<QImage> TakeBelow() { return std::move(Below); }

private:
    void Arrived(int level, int row);
    void BelowArrived(size_t index, int row);

    std::vector<QSize> Sizes;
    // Two rows of each level above the one built.
    std::vector<std::vector<uchar>> Pairs;
    QImage Level;
    std::vector<QImage> Below;
    int Pushed = 0;
};

} // namespace tg
