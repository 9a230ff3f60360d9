// Shapes: one of the user's symbols a cell, chosen with its colour so that
// its glyph in the rendering font best reproduces the cell's block of the
// picture.
#include "convert/ArtStyle.h"

namespace tg {

ArtText RenderShapes(const StyleInput& input) {
    if (input.Shapes == nullptr) {
        ArtText art;
        art.CellChars = 1;
        return art;
    }
    return FitCells(input, *input.Shapes);
}

} // namespace tg
