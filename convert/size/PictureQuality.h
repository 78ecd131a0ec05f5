#pragma once

#include "convert/prepare/RgbImage.h"

#include <cstdint>
#include <vector>

namespace lumaroll {

// The brightness of a picture, one byte a pixel (BT.601 weights), for
// comparing pictures with each other.
struct LumaPlane {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> values;
};

// The picture's brightness at width x height (bilinear, from pixel centres).
LumaPlane LumaOf(const RgbImage& picture, int width, int height);
// The picture's brightness at its own size.
LumaPlane LumaOf(const RgbImage& picture);

// The structural similarity of two planes of one size, 1 for equal ones:
// the mean over 8 x 8 windows (every 4 pixels, within the planes' whole
// 4 x 4 blocks) of the usual SSIM term with constants (0.01 * 255)^2 and
// (0.03 * 255)^2. Planes smaller than a window are one window.
double StructuralSimilarity(const LumaPlane& a, const LumaPlane& b);

} // namespace lumaroll
