#pragma once

#include "video/PackedImage.h"

namespace lumaroll {

// A 24-bit picture: red, green, blue per pixel.
using RgbImage = PackedImage<3, struct RgbOrder>;

// A picture with an 8-bit alpha channel: red, green, blue, alpha per pixel.
using RgbaImage = PackedImage<4, struct RgbaOrder>;

// A rectangle of a picture, in its pixels; empty when either side is 0.
struct TPictureArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool Empty() const { return width <= 0 || height <= 0; }
    bool Contains(int px, int py) const {
        return px >= x && py >= y && px - x < width && py - y < height;
    }
};

} // namespace lumaroll
