#pragma once
// The text of the cells and their drawing in the rendering font.

#include "convert/ArtText.h"
#include "convert/Glyphs.h"
