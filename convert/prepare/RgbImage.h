#pragma once

#include "video/PackedImage.h"

namespace lumaroll {

// A 24-bit picture: red, green, blue per pixel.
using RgbImage = PackedImage<3, struct RgbOrder>;

// A picture with an 8-bit alpha channel: red, green, blue, alpha per pixel.
using RgbaImage = PackedImage<4, struct RgbaOrder>;

} // namespace lumaroll
