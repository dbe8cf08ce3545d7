// The 16 x 16 pictures of the picture buttons.
#pragma once

#include <windows.h>

#include "desktop/Controls.h"

inline constexpr int kGlyphSize = 16;

// Draws the glyph with its top left corner at (left, top); a disabled
// button's glyph is drawn in greys.
void DrawGlyph(HDC dc, Glyph glyph, int left, int top, bool enabled);
