/*
 * Lays out banners of several lines. The text is split into lines, each line is wrapped so that
 * its drawing fits a column count, and each wrapped line is rendered in turn by the same
 * BannerSession. The session's Text is overwritten line by line, and its random generator keeps
 * running across lines. The rows are then either trimmed and separated by one empty row, or padded
 * with background rows that keep each line's letters at a multiple of the font's line spacing, and
 * padded left and right to the widest line.
 */
#include "banner/BannerLayout.h"

#include "common/AppError.h"

#include <QFontMetrics>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <cstring>
#include <functional>

namespace tg {

namespace {

// The pieces of a word that each fit, cut between characters (never inside
// one that combines or pairs).
QStringList CutWord(const QString& word, const std::function<bool(const QString&)>& fits) {
    // Pieces are cut greedily at grapheme boundaries. With a fit of three characters, "abcdef"
    // gives "abc" and then "def". The test last > start always lets the first grapheme into a
    // piece even when it is too wide alone. A non-empty word therefore always gives at least one
    // piece.
    QStringList pieces;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, word);
    qsizetype start = 0, last = 0;
    for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary()) {
        if (last > start && !fits(word.mid(start, at - start))) {
            pieces.append(word.mid(start, last - start));
            start = last;
        }
        last = at;
    }
    if (start < word.size())
        pieces.append(word.mid(start));
    return pieces;
}

// The pixel rows of a drawn line that hold a letter pixel (pure black).
std::vector<int> LetterRows(const QImage& bitmap) {
    // Only a zero byte is looked for; that matches DrawBannerBitmap's pure black-and-white pixels.
    // A null bitmap has height 0 and gives no rows.
    std::vector<int> rows;
    const size_t bytes = size_t(bitmap.width()) * 3;
    for (int y = 0; y < bitmap.height(); ++y)
        if (std::memchr(bitmap.constScanLine(y), 0, bytes) != nullptr)
            rows.push_back(y);
    return rows;
}

// Any count of 0 or less gives an empty string, so a zero margin adds nothing.
QString Repeated(const QString& text, qsizetype times) {
    return times > 0 ? text.repeated(times) : QString();
}

// The row without the background right of its last letter and without the
// blanks that end it.
QString Trimmed(QString row, const QString& pair) {
    // Whole background pairs are removed first, then loose blanks. With background ".", the row "@
    // ...." loses two pairs to become "@ ", and then the blank to become "@".
    while (!pair.isEmpty() && row.endsWith(pair))
        row.chop(pair.size());
    qsizetype end = row.size();
    while (end > 0 && row[end - 1] == QLatin1Char(' '))
        --end;
    row.truncate(end);
    return row;
}

} // namespace

QStringList SplitBannerLines(const QString& text) {
    // "\r\n" has to be replaced before a single "\r". In the other order, each CR LF would become
    // two breaks and add an empty line.
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return lines.split(QLatin1Char('\n'));
}

QStringList WrapBannerLine(const QString& line, const QFont& font, int columns) {
    const QFontMetrics metrics(BannerPixelFont(font));
    const auto fits = [&](const QString& text) {
        // Each pixel is two characters wide. With 100 columns a piece may be 50 px wide. The
        // qint64 keeps the doubling from overflowing.
        return 2 * qint64(metrics.horizontalAdvance(text)) <= columns;
    };
    // With columns ≤ 0 no wrapping is done, and a line that already fits keeps its runs of blanks.
    if (columns <= 0 || fits(line))
        return {line};
    QStringList lines;
    QString current;
    // Empty parts are skipped, so runs of blanks between words collapse to the single blank used
    // in joined.
    for (const QString& word : line.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString joined = current.isEmpty() ? word : current + QLatin1Char(' ') + word;
        if (fits(joined)) {
            current = joined;
            continue;
        }
        if (!current.isEmpty())
            lines.append(current);
        current.clear();
        if (fits(word)) {
            current = word;
            continue;
        }
        QStringList pieces = CutWord(word, fits);
        // The last piece stays open so that following words can join it; the earlier pieces are
        // complete lines.
        current = pieces.takeLast();
        lines.append(pieces);
    }
    // A line made only of blanks has no words; it still gives one empty line, so each input line
    // yields at least one.
    if (!current.isEmpty() || lines.isEmpty())
        lines.append(current);
    return lines;
}

QStringList LayOutBanner(BannerSession& session, const QStringList& lines,
                         const BannerLayoutOptions& options) {
    QStringList wrapped;
    for (const QString& line : lines)
        wrapped.append(WrapBannerLine(line, session.Font, options.Columns));

    // The extent of every line, and the bound before anything is drawn.
    const QFontMetrics metrics(BannerPixelFont(session.Font));
    // The max() keeps the spacing at least 1 pixel, so line tops never coincide.
    const int spacing = std::max(1, metrics.lineSpacing());
    std::vector<int> widths;
    widths.reserve(size_t(wrapped.size()));
    int widest = 0;
    for (const QString& line : wrapped) {
        widths.push_back(metrics.horizontalAdvance(line));
        widest = std::max(widest, widths.back());
    }
    // Three lines with a spacing of 20 and a height of 18 span 20·2 + 18 = 58 pixel rows. With a
    // widest line of 500 px that is 29,000 cells, well under the limit.
    const qint64 height = qint64(spacing) * (wrapped.size() - 1) + metrics.height();
    if (qint64(widest) * height > MaxBannerCells)
        throw AppError(QStringLiteral("the banner would be %1 x %2 cells, more than %3; give "
                                      "less text, a smaller --size or --columns")
                           .arg(widest)
                           .arg(height)
                           .arg(MaxBannerCells));

    const QString background =
        session.Background.isEmpty() ? QStringLiteral(" ") : session.Background;
    const QString pair = background + background;
    const QString blank = Repeated(pair, widest);
    QStringList rows;
    qint64 lastLetterRow = -1; // the last row with a letter, counted from the first line's top
    for (qsizetype k = 0; k < wrapped.size(); ++k) {
        session.Text = wrapped[k];
        session.Render();
        const std::vector<int> letterRows = LetterRows(session.Bitmap);
        if (letterRows.empty())
            continue;
        // Each bitmap is as wide as its line's advance, so spare is at least 0.
        const int spare = widest - session.Bitmap.width();
        const int left = options.Align == BannerAlign::Left    ? 0
                         : options.Align == BannerAlign::Right ? spare
                                                               : spare / 2;
        // Centring an odd spare of 5 puts 2 pairs on the left and 3 on the right.
        const QString before = Repeated(pair, left), after = Repeated(pair, spare - left);
        if (options.Trim) {
            // The rows hold letters only; one empty row between two lines
            // keeps them apart.
            if (lastLetterRow >= 0)
                rows.append(QString());
            for (const QString& row : session.Rows)
                rows.append(Trimmed(before + row + after, pair));
            // Zero only marks that a line has been output, so the next line gets its separating
            // empty row.
            lastLetterRow = 0;
            continue;
        }
        // Line k still counts toward this even when earlier lines were skipped for having no
        // letters. An empty middle line therefore widens the following gap by one spacing.
        const qint64 top = qint64(spacing) * k;
        if (lastLetterRow >= 0)
            for (qint64 gap = top + letterRows.front() - lastLetterRow - 1; gap > 0; --gap)
                rows.append(blank);
        lastLetterRow = top + letterRows.back();
        for (const QString& row : session.Rows)
            rows.append(before + row + after);
    }
    return rows;
}

} // namespace tg
