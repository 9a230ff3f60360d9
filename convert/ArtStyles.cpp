/*
 * Holds the fixed table of the four render styles and the lookups over it, classic first, which
 * ClassicStyle relies on. Every pointer and reference returned points into this table, so a style
 * is identified by its address.
 */
#include "convert/ArtStyle.h"

#include <QStringList>
#include <array>

namespace tg {

namespace {

QString NoNeeds() {
    return {};
}

const std::array<ArtStyle, 4> Styles{{
    {"classic", "Classic", false, false, RenderClassic, NoNeeds},
    {"shapes", "Shapes", true, true, RenderShapes, NoNeeds},
    {"blocks", "Blocks", true, false, RenderBlocks, BlocksNeeds},
    {"braille", "Braille", true, false, RenderBraille, BrailleNeeds},
}};

} // namespace

std::span<const ArtStyle> ArtStyles() {
    return Styles;
}

const ArtStyle& ClassicStyle() {
    return Styles.front();
}

// The name is compared ignoring case; an unknown name gives null.
const ArtStyle* ArtStyleNamed(const QString& name) {
    for (const ArtStyle& style : Styles)
        if (name.compare(QLatin1String(style.Name), Qt::CaseInsensitive) == 0)
            return &style;
    return nullptr;
}

QString ArtStyleNames(const QString& separator) {
    QStringList names;
    for (const ArtStyle& style : Styles)
        names << QString::fromLatin1(style.Name);
    return names.join(separator);
}

} // namespace tg
