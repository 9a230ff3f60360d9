#pragma once
// Banners of several lines: long lines wrapped at word boundaries, each line
// rendered by the banner session as the Text page renders its one line, and
// the lines stacked at the font's line spacing, aligned within the widest.

#include "banner/Banner.h"

#include <QFont>
#include <QString>
#include <QStringList>

namespace tg {

enum class BannerAlign { Left, Center, Right };

struct BannerLayoutOptions {
    BannerAlign Align = BannerAlign::Left;
    // > 0: lines are wrapped so that no row is wider than this many
    // characters (two a pixel), as far as single characters allow.
    int Columns = 0;
    // Drops the background right of the last letter of every row, the
    // blanks that end a row, and the rows without a letter.
    bool Trim = false;
};

// The most cells (pixels of the drawn lines, two characters each) a banner
// of several lines may have; a larger one is refused before it is drawn.
// 4 million cells are rows of 8 million characters, about 2 MB a row of 1000.
inline constexpr qint64 MaxBannerCells = 4'000'000;

// The lines of a text, split at LF, CR LF and CR.
QStringList SplitBannerLines(const QString& text);

// The line cut at its blanks into lines whose drawing in the font is at most
// columns characters wide (two a pixel); the blanks at a cut are dropped. A
// word wider than that is cut between characters, and a character wider
// than that stands alone. A line that fits is returned as it is.
QStringList WrapBannerLine(const QString& line, const QFont& font, int columns);

// The rows of the lines, each rendered by the session with its font, mode
// and characters (the random mode draws on from line to line). Line k is
// drawn k line spacings of the font down: the pixel rows between the
// letters of two lines become rows of the background, while rows without a
// letter inside a line are left out as in one line. Every row is as wide as
// the widest line, the others stand left, centred or right within it in
// background cells. Throws AppError, before drawing, when the banner would
// have more than MaxBannerCells cells.
QStringList LayOutBanner(BannerSession& session, const QStringList& lines,
                         const BannerLayoutOptions& options);

} // namespace tg
