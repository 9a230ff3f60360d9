#pragma once
// The picture as a scalable vector drawing: every cell's character as text
// in the rendering font, selectable, on the background and the cells' own
// backgrounds.

#include "output/ArtDocument.h"

#include <QByteArray>

namespace tg {

// UTF-8 SVG of every cell at the rendering font's size: one text element a
// row, a run of cells of one colour a tspan with each character's position.
// Needs a QGuiApplication for the font.
QByteArray BuildSvg(const ArtDocument& document);

} // namespace tg
