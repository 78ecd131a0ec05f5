#pragma once

#include "gif/codec/GIFTypes.h"
#include "gif/graphics/Bitmap.h"
#include "gif/graphics/Palette.h"

#include <optional>

namespace lumaroll {

// Reduces a picture of more than 8 bits per pixel to an 8-bit bitmap whose
// colour table holds the method's palette (ReduceNone: a 24-bit copy). The
// source is converted to 24 bits in place. An empty bitmap comes back for a
// method above 9, a dither method outside the seven, or a matcher without
// colours (such as ReduceCustomPalette without a palette).
TBitmap ReduceBitmapColors(TBitmap& bitmap, int method, int dither, int reductionBits,
                           const std::optional<Palette>& customPalette);

// An optimized palette of n entries from an octree over the picture; with
// system colours, 10 static colours at each end and 236 quantized between.
Palette BuildOptimizedPalette(TBitmap& bitmap, int colors, int colorBits, bool withSystemColors);

Palette BuildWebPalette();
Palette BuildGrayPalette();
Palette BuildMonochromePalette();
Palette BuildWindowsGrayPalette();
// The 20 static colours of the classic system palette.
Palette BuildSystemPalette();
// A fixed 256-colour palette: 10 static colours, a 6x6x6 colour cube, 20
// greys, then the other 10 static colours.
Palette BuildHalftonePalette();

} // namespace lumaroll
