#pragma once

#include "convert/prepare/RgbImage.h"

namespace lumaroll {

// Draws the watermark at its own size with its top-left corner at (x, y),
// which may be negative, blended by its alpha: result = watermark x a / 255 +
// picture x (1 - a / 255), rounded. Parts outside the picture are clipped. A
// watermark of 2 pixels or less on either side is no watermark.
void DrawWatermark(const RgbaImage& watermark, RgbImage& picture, int x, int y);

// Where the watermark drawn at (x, y) lies on a picture of width x height:
// its rectangle within the picture, empty where nothing of it shows.
TPictureArea WatermarkArea(const RgbaImage& watermark, int x, int y, int width, int height);

// The watermark made factor (0 ... 1] times as large on each side, each new
// pixel the average of those it covers (weighed by their alpha, so that
// transparent pixels lend no colour); at least 1 x 1.
RgbaImage ShrinkWatermark(const RgbaImage& watermark, double factor);

// The one rule of whether a picture is a watermark at all: more than 2
// pixels on both sides. The window, its settings and the conversion ask it.
inline bool WatermarkPresent(const RgbaImage& watermark) {
    return watermark.width > 2 && watermark.height > 2;
}

} // namespace lumaroll
