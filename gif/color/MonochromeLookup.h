#pragma once

#include "gif/color/ColorLookup.h"

namespace lumaroll {

// Black or white by a luminance threshold.
class TMonochromeLookup final : public TColorLookup {
public:
    TMonochromeLookup() { colorCount_ = 2; }
    std::uint8_t MatchColor(int& red, int& green, int& blue) override {
        const bool white = 77 * red + 150 * green + 29 * blue > 32512;
        red = green = blue = white ? 255 : 0;
        return white ? 1 : 0;
    }
};

} // namespace lumaroll
