#pragma once

#include "RgbImage.h"

namespace lumaroll {

// Draws the watermark at its own size with its top-left corner at (x, y),
// which may be negative, blended by its alpha: result = watermark x a / 255 +
// picture x (1 - a / 255), rounded. Parts outside the picture are clipped. A
// watermark of 2 pixels or less on either side is no watermark.
void DrawWatermark(const RgbaImage& watermark, RgbImage& picture, int x, int y);

inline bool WatermarkPresent(const RgbaImage& watermark) {
    return watermark.width > 2 && watermark.height > 2;
}

} // namespace lumaroll
