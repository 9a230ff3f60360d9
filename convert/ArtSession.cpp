/*
 * Keeps one picture and everything that turns it into character art: its pyramid of levels, flips
 * and turns, working size, adjustment, symbols, style and font, and builds the derived images
 * lazily. Flips and quarter turns made while nothing is pending rewrite the pyramid through
 * Replace. After a free turn, each later flip and turn is appended to Pending instead, and is
 * applied on demand either to the whole picture (Picture) or to the smallest stored level large
 * enough (TurnedAtLeast). Each change builds a Step with Current() as Before, changes the members,
 * then calls Record, which fills After; Undo and Redo hand those steps to Restore. Changes reset
 * WorkCache, SampleCache and TurnedLevels as they affect them, so the const getters rebuild on
 * their next call.
 */
#include "convert/ArtSession.h"

#include "common/AppError.h"
#include "convert/Geometry.h"
#include "convert/Glyphs.h"
#include "convert/Picture.h"
#include "convert/Resample.h"
#include "convert/WorkLimit.h"

#include <algorithm>
#include <cmath>

namespace tg {

// Each side is raised to at least 1, so a proposed height of 0 becomes 1. Callers run this before
// touching any member, so a SizeRefused leaves the session as it was.
QSize ArtSession::DecideWorkSize(QSize proposed) const {
    const QSize size(std::max(1, proposed.width()), std::max(1, proposed.height()));
    if (const QString refusal = WorkSizeRefusal(size); !refusal.isEmpty())
        throw SizeRefused(refusal);
    return size;
}

void ArtSession::Replace(QImage picture, QSize pictureSize, QSize workSize,
                         std::vector<QImage> below) {
    if (picture.isNull())
        throw AppError(QStringLiteral("Out of memory"));
    // The new pyramid already carries every flip and turn, so Pending and the turned copy are
    // cleared to keep those steps from being applied twice.
    Pyramid = ImagePyramid(std::move(picture), std::move(below));
    PictureSize = pictureSize;
    Work = workSize;
    Pending.clear();
    TurnedPicture.reset();
    StepsChanged();
}

void ArtSession::StepsChanged() {
    TurnedLevels.clear();
    WorkCache.reset();
    SampleCache.reset();
    // TurnedPicture has the first TurnedSteps of Pending applied. If an undo shrank Pending below
    // that count (3 applied, 2 left), it holds a step no longer wanted and is dropped; if Pending
    // only grew, it is kept and Picture applies just the new steps.
    if (TurnedSteps > Pending.size())
        TurnedPicture.reset();
}

const ImagePyramid& ArtSession::Picture() const {
    if (Pending.empty())
        return Pyramid;
    // Only the steps beyond those already applied are turned: with TurnedSteps 2 and four pending,
    // steps 3 and 4 are applied to the turned picture.
    if (!TurnedPicture || TurnedSteps < Pending.size()) {
        const std::vector<GeometryStep> steps(
            Pending.begin() + long(TurnedPicture ? TurnedSteps : 0), Pending.end());
        QImage turned =
            ApplySteps(TurnedPicture ? TurnedPicture->Picture() : Pyramid.Picture(), steps);
        // The old pyramid is released before the new one is constructed from the turned image.
        TurnedPicture.reset();
        TurnedPicture = ImagePyramid(std::move(turned));
        TurnedSteps = Pending.size();
    }
    return *TurnedPicture;
}

const QImage& ArtSession::TurnedAtLeast(QSize size) const {
    const std::vector<QImage>& levels = Pyramid.StoredLevels();
    // The search runs from the last stored level towards level 0 and stops at the first whose
    // size, after the pending steps, covers size on both sides; level 0 is the fallback. Callers
    // reach this only with a picture, so levels is not empty here.
    size_t level = levels.size() - 1;
    while (level > 0) {
        const QSize turned = StepsSize(levels[level].size(), Pending);
        if (turned.width() >= size.width() && turned.height() >= size.height())
            break;
        --level;
    }
    // StepsChanged empties TurnedLevels, so after any change it is refilled with one empty slot
    // per level, and each level is turned at most once per set of pending steps.
    if (TurnedLevels.size() != levels.size())
        TurnedLevels.assign(levels.size(), std::nullopt);
    std::optional<QImage>& turned = TurnedLevels[level];
    if (!turned)
        turned = ApplySteps(levels[level], Pending);
    return *turned;
}

void ArtSession::TakePicture(QImage picture, QSize fullSize, int width, std::vector<QImage> below) {
    if (picture.isNull())
        return;
    // The given lower levels are dropped with the conversion, so they are not combined with the
    // converted picture.
    if (picture.format() != QImage::Format_RGB888) {
        picture = ToRgb888OnWhite(picture);
        below.clear();
    }
    if (fullSize.isEmpty())
        fullSize = picture.size();
    // The working size is decided before anything is replaced, so a refused take keeps the
    // previous picture and history.
    const QSize work = DecideWorkSize(TakeWorkSize(fullSize, width));
    // A copy of the picture as taken is kept only when history is on; Replayed rebuilds from it.
    Taken = History ? picture : QImage();
    Replace(std::move(picture), fullSize, work, std::move(below));
    Width = work.width();
    Steps.clear();
    Done = 0;
}

QSize ArtSession::TakeWorkSize(QSize pictureSize, int width) {
    // A width of 0 or less means the picture's own width: a 1200-pixel-wide picture gets 300, a
    // 5-pixel one gets 10.
    width = std::clamp(width > 0 ? width : pictureSize.width(), MinArtWidth, MaxArtWidth);
    return QSize(width, WorkHeight(width, pictureSize.width(), pictureSize.height()));
}

QString ArtSession::TakeRefusal(QSize pictureSize, int width) {
    return WorkSizeRefusal(TakeWorkSize(pictureSize, width));
}

QSize ArtSession::UsableSize(QSize pictureSize, int width, bool samples) {
    if (pictureSize.isEmpty())
        return pictureSize;
    // The styles of one character a cell read CellSamplesX x CellSamplesY
    // samples a cell.
    if (samples) {
        // The working size of that width times the samples a cell, e.g. 300x150 cells give
        // 1200x1200 samples, never more than the picture has.
        QSize cover = QSize(UsableSize(pictureSize, width).width() * CellSamplesX,
                            UsableSize(pictureSize, width).height() * CellSamplesY)
                          .boundedTo(pictureSize);
        // Within the largest level of at most MaxSampleLevel pixels.
        for (const QSize level : PyramidSizes(pictureSize)) {
            // qint64 keeps the product from overflowing int for huge levels.
            if (qint64(level.width()) * level.height() <= MaxSampleLevel) {
                cover = cover.boundedTo(level);
                break;
            }
        }
        // The result is never smaller than the plain usable size, so the working image can still
        // be read from it.
        return cover.expandedTo(UsableSize(pictureSize, width));
    }
    if (width > 0)
        return TakeWorkSize(pictureSize, width);
    // The widest working image, upright and turned a quarter, within the
    // working image's bounds, and the largest view.
    const QSize upright = TakeWorkSize(pictureSize, MaxArtWidth);
    // The quarter-turned picture's working size is transposed back into the picture's own axes, so
    // both are compared side for side.
    const QSize turned = TakeWorkSize(pictureSize.transposed(), MaxArtWidth).transposed();
    const QSize view = pictureSize.scaled(PreviewSide, PreviewSide, Qt::KeepAspectRatio);
    // Each side takes the largest of the two working sizes, each capped at MaxWorkSide, and the
    // view, then is bounded to the picture, which holds no more pixels than that.
    return QSize(std::max({std::min(upright.width(), MaxWorkSide),
                           std::min(turned.width(), MaxWorkSide), view.width()}),
                 std::max({std::min(upright.height(), MaxWorkSide),
                           std::min(turned.height(), MaxWorkSide), view.height()}))
        .boundedTo(pictureSize);
}

void ArtSession::SetWidth(int width, bool continuing) {
    width = std::clamp(width, MinArtWidth, MaxArtWidth);
    if (!HasPicture()) {
        Width = width;
        return;
    }
    // PictureSize already includes any pending free turn, so the height follows the turned
    // proportions.
    const QSize work =
        DecideWorkSize(QSize(width, WorkHeight(width, PictureSize.width(), PictureSize.height())));
    // An unchanged width and work size makes no step, e.g. a slider reporting the same value
    // twice.
    if (work == Work && width == Width)
        return;
    // Before is taken from the settings before any member changes; Record fills After.
    Step step{StepKind::Width, {}, 0, Current(), {}};
    Width = width;
    Work = work;
    WorkCache.reset();
    SampleCache.reset();
    Record(step, continuing);
}

void ArtSession::Flip(FlipDirection direction) {
    if (!HasPicture())
        return;
    Step step{StepKind::Flip, direction, 0, Current(), {}};
    // A flip is its own inverse, so with nothing pending it rewrites the pyramid and undo simply
    // flips again. Behind a free turn it must follow that turn in order, so it is queued.
    if (Pending.empty()) {
        Replace(Flipped(Pyramid.Picture(), direction), PictureSize, Work);
    } else {
        step.Pending = true;
        Pending.push_back({false, direction, 0});
        StepsChanged();
    }
    Record(step, false);
}

void ArtSession::Turn(double degrees) {
    if (!HasPicture())
        return;
    // A picture beyond the largest accepted is refused, not made.
    const QSize picture = StepsSize(Pyramid.Picture().size(), Pending);
    if (const QString refusal = TurnRefusal(picture, degrees); !refusal.isEmpty())
        throw SizeRefused(refusal);
    const QSize work = DecideWorkSize(RotatedSize(Work, degrees));
    Step step{StepKind::Turn, {}, degrees, Current(), {}};
    // A quarter turn with nothing pending rewrites the pyramid at once; with pending steps, or at
    // any other angle, it is queued so the order of steps is kept.
    if (Pending.empty() && IsQuarterTurn(degrees)) {
        Replace(Rotated(Pyramid.Picture(), degrees), RotatedSize(PictureSize, degrees), work);
    } else {
        // Other angles enlarge the picture: it is turned when something needs
        // it, at the size that needs it.
        step.Pending = true;
        Pending.push_back({true, FlipDirection::Horizontal, degrees});
        // PictureSize and Work are updated now, although the picture is turned only when asked
        // for.
        PictureSize = RotatedSize(PictureSize, degrees);
        Work = work;
        StepsChanged();
    }
    Record(step, false);
}

void ArtSession::SetAdjustment(const Adjustment& adjustment, bool continuing) {
    if (adjustment == Values)
        return;
    Step step{StepKind::Adjust, {}, 0, Current(), {}};
    Values = adjustment;
    WorkCache.reset();
    SampleCache.reset();
    Record(step, continuing);
}

void ArtSession::SetSymbols(const SymbolChoice& symbols) {
    if (symbols == Choice)
        return;
    Step step{StepKind::Symbols, {}, 0, Current(), {}};
    Choice = symbols;
    Record(step, false);
}

ArtSession::Settings ArtSession::Current() const {
    return {Width, Work, PictureSize, Values, Choice};
}

void ArtSession::Record(Step step, bool continuing) {
    // Before the first picture there is nothing to take back.
    if (!History || !HasPicture())
        return;
    step.After = Current();
    Steps.resize(Done);
    // Steps beyond Done are dropped first, so a new step ends the redo list. A continuing Width or
    // Adjust change replaces the previous same-kind step's After and keeps its Before: a drag from
    // 60 through 70 to 80 becomes one step 60 to 80.
    if (continuing && !Steps.empty() && Steps.back().Kind == step.Kind &&
        (step.Kind == StepKind::Width || step.Kind == StepKind::Adjust)) {
        Steps.back().After = step.After;
        return;
    }
    Steps.push_back(std::move(step));
    Done = Steps.size();
}

QImage ArtSession::Replayed(size_t count) const {
    // Only Flip and Turn steps change the picture; the other kinds pass over it.
    QImage picture = Taken;
    for (size_t i = 0; i < count; ++i) {
        const Step& step = Steps[i];
        if (step.Kind == StepKind::Flip)
            picture = Flipped(picture, step.Direction);
        else if (step.Kind == StepKind::Turn)
            picture = Rotated(picture, step.Degrees);
    }
    return picture;
}

void ArtSession::Restore(const Step& step, bool undo) {
    const Settings& to = undo ? step.Before : step.After;
    // Undo and Redo go through Steps one by one from the end of the done ones, so the step undone
    // is always the last one in Pending.
    if (step.Pending) {
        // Pending steps are taken back and made again in order, last first.
        if (undo)
            Pending.pop_back();
        else if (step.Kind == StepKind::Flip)
            Pending.push_back({false, step.Direction, 0});
        else
            Pending.push_back({true, FlipDirection::Horizontal, step.Degrees});
        StepsChanged();
    } else if (step.Kind == StepKind::Flip) {
        // A flip reverses itself, so undo and redo both flip the current picture.
        Replace(Flipped(Pyramid.Picture(), step.Direction), to.PictureSize, to.Work);
    } else if (step.Kind == StepKind::Turn) {
        // A quarter turn is undone by turning back by the same angle.
        const bool quarter = std::fmod(step.Degrees, 90.0) == 0;
        QImage picture;
        if (!undo)
            picture = Rotated(Pyramid.Picture(), step.Degrees);
        else if (quarter)
            picture = Rotated(Pyramid.Picture(), -step.Degrees);
        else
            picture = Replayed(Done - 1);
        Replace(std::move(picture), to.PictureSize, to.Work);
    }
    // The settings are set from the snapshot after the picture changes, overriding the sizes
    // Replace set.
    Width = to.Width;
    Work = to.Work;
    PictureSize = to.PictureSize;
    Values = to.Values;
    Choice = to.Choice;
    WorkCache.reset();
    SampleCache.reset();
}

bool ArtSession::Undo() {
    if (!CanUndo())
        return false;
    // Restore runs before Done drops, so Done still counts the step being undone.
    Restore(Steps[Done - 1], true);
    --Done;
    return true;
}

bool ArtSession::Redo() {
    if (!CanRedo())
        return false;
    Restore(Steps[Done], false);
    ++Done;
    return true;
}

const QImage& ArtSession::WorkImage() const {
    // With nothing pending the pyramid resamples to Work; otherwise the smallest turned level
    // covering Work is resampled linearly, so a free turn never needs the full-size turned
    // picture.
    if (!WorkCache) {
        if (!HasPicture())
            WorkCache = QImage();
        else if (Pending.empty())
            WorkCache = Adjusted(Pyramid.Resample(Work.width(), Work.height()), Values);
        else
            WorkCache =
                Adjusted(ResampleLinear(TurnedAtLeast(Work), Work.width(), Work.height()), Values);
    }
    return *WorkCache;
}

struct ArtSession::Measured {
    explicit Measured(const QFont& font) : Glyphs(font) {}
    GlyphCache Glyphs;
    QString ShapeSymbols; // the symbols Shapes holds
    std::optional<ShapeTable> Shapes;
};

ArtSession::Measured& ArtSession::Measure() const {
    if (!FontCache)
        FontCache = std::make_shared<Measured>(ArtFont);
    return *FontCache;
}

void ArtSession::SetStyle(const ArtStyle& style) {
    // Styles are compared by address: they are rows of one table, so the same style is the same
    // object.
    if (&style == CurrentStyle)
        return;
    CurrentStyle = &style;
    // Only the samples depend on the style, through CellSize; the working image does not.
    SampleCache.reset();
}

void ArtSession::SetStyleOptions(const StyleOptions& options) {
    Opts = options;
}

void ArtSession::SetFont(const QFont& font) {
    if (font == ArtFont)
        return;
    ArtFont = font;
    // Dropping FontCache makes glyphs and shapes be measured again from the new font, and the
    // samples follow the font's cell proportions.
    FontCache.reset();
    SampleCache.reset();
}

void ArtSession::SetBackground(QColor back) {
    Back = back;
}

void ArtSession::SetColumns(int columns) {
    // Classic draws two characters a pixel of Work, so 120 columns give a width of 60; other
    // styles take one pixel a column.
    SetWidth(CurrentStyle->OneChar ? columns : columns / 2);
}

QSize ArtSession::CellSize() const {
    if (!CurrentStyle->OneChar || Work.isEmpty())
        return Work;
    // The cells are CharCell's proportions, never taller than wide squares
    // allow, so the cells stay within the working image's bound.
    const QSize cell = Measure().Glyphs.CharCell();
    // A cell of 8x16 gives 0.5, so Work 300x200 gives 300x100 cells; a cell wider than tall gives
    // 1, keeping 200 rows.
    const double aspect = std::min(1.0, double(cell.width()) / cell.height());
    return QSize(Work.width(), std::max(1, int(std::lround(Work.height() * aspect))));
}

const QImage& ArtSession::SampleImage() const {
    if (!SampleCache) {
        const QSize cells = CellSize();
        // 300x100 cells give 1200x800 samples.
        const QSize samples(cells.width() * CellSamplesX, cells.height() * CellSamplesY);
        if (!HasPicture())
            SampleCache = QImage();
        else if (Pending.empty())
            SampleCache = Adjusted(Pyramid.Resample(samples.width(), samples.height()), Values);
        else
            SampleCache = Adjusted(
                ResampleLinear(TurnedAtLeast(samples), samples.width(), samples.height()), Values);
    }
    return *SampleCache;
}

ArtText ArtSession::Render() const {
    StyleInput input;
    input.SymbolString = Choice.SymbolString();
    input.Sentence = Choice.SentenceStep();
    input.Options = Opts;
    input.Back = Back;
    if (!CurrentStyle->OneChar) {
        input.Work = WorkImage();
        return CurrentStyle->Render(input);
    }
    input.Samples = SampleImage();
    Measured& measured = Measure();
    input.Glyphs = &measured.Glyphs;
    if (CurrentStyle->MeasuresSymbols) {
        // Shapes are measured again only when the symbol string differs from the one they were
        // measured for. Measure hands out the shared Measured object, so this const method can
        // update it.
        if (!measured.Shapes || measured.ShapeSymbols != input.SymbolString) {
            measured.Shapes = MeasureShapes(measured.Glyphs, input.SymbolString);
            measured.ShapeSymbols = input.SymbolString;
        }
        input.Shapes = &*measured.Shapes;
    }
    return CurrentStyle->Render(input);
}

QString ArtSession::MissingGlyphs() const {
    const QString needs = CurrentStyle->Needs();
    // A style that needs no characters skips measuring the font.
    return needs.isEmpty() ? QString() : Measure().Glyphs.Undrawn(needs);
}

QImage ArtSession::Preview(QSize size) const {
    if (!HasPicture())
        return {};
    // With pending steps the smallest turned level covering size is adjusted; otherwise the
    // pyramid's own level.
    if (!Pending.empty())
        return Adjusted(TurnedAtLeast(size), Values);
    return Adjusted(Pyramid.LevelAtLeast(size), Values);
}

} // namespace tg
