#pragma once

#include "PackedImage.h"

namespace lumaroll {

// A 32-bit picture: blue, green, red and one ignored (or alpha) byte per pixel.
using BgraImage = PackedImage<4, struct BgraOrder>;

} // namespace lumaroll
