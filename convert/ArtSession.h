#pragma once
// One picture on its way to characters: the picture with its flips and turns,
// the working size, the adjustment and the symbols, and the working image and
// text they give. The Image page and the converter drive the same operations.

#include "common/AppError.h"
#include "convert/Adjust.h"
#include "convert/ArtStyle.h"
#include "convert/ArtText.h"
#include "convert/Geometry.h"
#include "convert/Glyphs.h"
#include "convert/Resample.h"
#include "convert/Symbols.h"

#include <QFont>
#include <QImage>
#include <QSize>
#include <memory>
#include <optional>
#include <vector>

namespace tg {

// A take, a width or a turn that would make a working image beyond the
// largest (convert/WorkLimit.h), or a turn that would make a picture beyond
// the largest accepted; the session stays as it was.
class SizeRefused : public AppError {
public:
    using AppError::AppError;
};

// The range of the working width, and its width before any picture.
inline constexpr int MinArtWidth = 10, MaxArtWidth = 300, DefaultArtWidth = 60;

class ArtSession {
public:
    // Replaces the picture (an image of any format; it becomes RGB888) and
    // sets the width to the given one, or without one to the picture's,
    // clamped to the range. fullSize is the picture's own size where the
    // image was decoded at a reduced scale; the working size follows it. The
    // adjustment and the symbols stay. below: the levels of its pyramid
    // made as it was read (PictureLoad::Below), if any.
    void TakePicture(QImage picture, QSize fullSize = QSize(), int width = 0,
                     std::vector<QImage> below = {});
    // Why a picture of this size cannot be taken at that width (its working
    // image would be too large); empty when it can. Asked before the picture
    // is decoded.
    static QString TakeRefusal(QSize pictureSize, int width = 0);
    // The largest size asked of a picture of this size, for the reader to
    // keep only the level of its pyramid that serves it: at a width, the
    // working image there; without one, any working image (also quarter
    // turned) and a view of up to PreviewSide pixels. Free turns and larger
    // views read from that level.
    // With samples, the styles of one character a cell read CellSamplesX x
    // CellSamplesY samples a cell, from a level of at most MaxSampleLevel
    // pixels: beyond that they read the largest level kept, as free turns
    // do, so that a huge picture keeps at most 100 megapixels (300 MB).
    static QSize UsableSize(QSize pictureSize, int width = 0, bool samples = false);
    static constexpr int PreviewSide = 2048;
    static constexpr qint64 MaxSampleLevel = 100'000'000;
    // The working width; the height follows the picture's proportions. The
    // width is clamped to the range.
    // A continuing change (a slider still held) joins the step before it when
    // that was the same kind of change, so one drag is one step of the
    // history.
    void SetWidth(int width, bool continuing = false);
    void Flip(FlipDirection direction);
    // Turns by degrees, positive counter-clockwise: quarter turns swap the
    // working size, other angles enlarge it as they enlarge the picture.
    // Throws SizeRefused, changing nothing, when the turned picture would
    // exceed the largest picture accepted. Every operation that changes the
    // working size throws SizeRefused, changing nothing, when the working
    // image would exceed the largest.
    void Turn(double degrees);
    void SetAdjustment(const Adjustment& adjustment, bool continuing = false);
    void SetSymbols(const SymbolChoice& symbols);
    // The style and its options; classic is the default.
    void SetStyle(const ArtStyle& style);
    void SetStyleOptions(const StyleOptions& options);
    // The rendering font: the styles of one character a cell take its cell's
    // proportions, and Shapes its glyphs. Measured only by those styles (a
    // GUI application must exist then).
    void SetFont(const QFont& font);
    // The document's background, which glyphs without a cell background are
    // fitted against.
    void SetBackground(QColor back);
    // Characters across: classic cells hold two, so they take half as many
    // pixels; the width is clamped to the range as SetWidth does.
    void SetColumns(int columns);

    // The history of the picture since it was taken: every width, flip,
    // turn, adjustment and symbol choice that changed something is a step.
    // Undo takes the last step back (the picture is made again from the
    // picture as taken, replaying the flips and turns before it; flips and
    // quarter turns are simply reversed), Redo makes it again; a new step
    // drops the steps taken back. Taking a picture starts a new history.
    // Both return false, changing nothing, when there is no step.
    // The history is kept once switched on (the window does; a command that
    // never undoes keeps no copy of the picture as taken).
    void KeepHistory(bool keep) { History = keep; }
    bool CanUndo() const { return Done > 0; }
    bool CanRedo() const { return Done < Steps.size(); }
    bool Undo();
    bool Redo();

    bool HasPicture() const { return !Pyramid.IsEmpty(); }
    // The picture with every flip and turn applied, with its halved copies.
    // After a turn by an angle that is no multiple of 90 degrees it is made
    // only when asked for: the working image and the preview turn a copy
    // about as large as they are.
    const ImagePyramid& Picture() const;
    int ArtWidth() const { return Width; }
    // The picture's own size (turned with it), whatever level is kept.
    QSize PictureFullSize() const { return PictureSize; }
    // Empty before the first picture.
    QSize WorkSize() const { return Work; }
    const Adjustment& Adjust() const { return Values; }
    const SymbolChoice& Symbols() const { return Choice; }
    const ArtStyle& Style() const { return *CurrentStyle; }
    const StyleOptions& Options() const { return Opts; }
    const QFont& Font() const { return ArtFont; }
    // The grid of cells the art has: WorkSize for classic, else as many rows
    // as keep the picture's proportions in the font's cells.
    QSize CellSize() const;

    // The working image: the picture resampled to WorkSize and adjusted
    // (RGB888); null before the first picture.
    const QImage& WorkImage() const;
    // Its cells in the current style with the current symbols.
    ArtText Render() const;
    // The characters the current style draws that no font has a glyph for
    // (neither the rendering font nor any the system falls back to); empty
    // when every one shows.
    QString MissingGlyphs() const;
    // The adjusted picture at a level at least as large as size, for a view.
    QImage Preview(QSize size) const;

private:
    // Every change of the working size is decided here, before the picture
    // changes: the size that a take, a width or a turn asks for, as the
    // working image will have it.
    QSize DecideWorkSize(QSize proposed) const;
    // The working size a picture of this size is taken with.
    static QSize TakeWorkSize(QSize pictureSize, int width);
    // Installs a new picture and working size.
    void Replace(QImage picture, QSize pictureSize, QSize workSize, std::vector<QImage> below = {});
    // The smallest level of the picture that, with the pending steps applied,
    // is at least as large as size (the largest level kept when none is),
    // with them applied.
    const QImage& TurnedAtLeast(QSize size) const;
    void StepsChanged();

    // What a step changes besides the picture.
    struct Settings {
        int Width = DefaultArtWidth;
        QSize Work;
        QSize PictureSize;
        Adjustment Values;
        SymbolChoice Choice;
    };
    enum class StepKind { Width, Flip, Turn, Adjust, Symbols };
    struct Step {
        StepKind Kind = StepKind::Width;
        FlipDirection Direction = FlipDirection::Horizontal;
        double Degrees = 0;
        Settings Before, After;
        bool Pending = false; // a flip or turn kept among the pending steps
    };
    Settings Current() const;
    // Keeps a step made from before to the current settings.
    void Record(Step step, bool continuing);
    // The settings and, for a step of the picture, the picture as they were
    // before (undo) or after (redo) that step.
    void Restore(const Step& step, bool undo);
    // The picture as taken with the flips and turns of the first count steps.
    QImage Replayed(size_t count) const;

    // The picture with the flips and quarter turns made before the first
    // free turn; from then on every flip and turn waits in Pending.
    ImagePyramid Pyramid;
    std::vector<GeometryStep> Pending;
    mutable std::vector<std::optional<QImage>> TurnedLevels; // by level of Pyramid
    // The whole picture with the first TurnedSteps of Pending applied, once
    // asked for; later steps are applied to it.
    mutable std::optional<ImagePyramid> TurnedPicture;
    mutable size_t TurnedSteps = 0;
    QImage Taken; // the picture as taken, for replaying the history
    std::vector<Step> Steps;
    size_t Done = 0; // steps in effect; those after it can be made again
    bool History = false;
    QSize PictureSize; // the picture's own size, turned with it
    int Width = DefaultArtWidth;
    QSize Work;
    Adjustment Values;
    SymbolChoice Choice;
    mutable std::optional<QImage> WorkCache;
    const ArtStyle* CurrentStyle = &ClassicStyle();
    StyleOptions Opts;
    QFont ArtFont = DefaultRenderingFont();
    QColor Back = Qt::white;
    // Measured from the font when a style needs it, kept while it holds.
    struct Measured;
    mutable std::shared_ptr<Measured> FontCache;
    Measured& Measure() const;
    mutable std::optional<QImage> SampleCache;
    const QImage& SampleImage() const;
};

} // namespace tg
