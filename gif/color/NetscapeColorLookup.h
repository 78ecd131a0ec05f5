#pragma once

#include "gif/color/ColorLookup.h"

namespace lumaroll {

// The 216-colour web palette by computation: per channel (c + 3) div 51.
class TNetscapeColorLookup final : public TColorLookup {
public:
    TNetscapeColorLookup() { colorCount_ = 216; }
    std::uint8_t MatchColor(int& red, int& green, int& blue) override {
        const int r = (red + 3) / 51, g = (green + 3) / 51, b = (blue + 3) / 51;
        red = 51 * r;
        green = 51 * g;
        blue = 51 * b;
        return static_cast<std::uint8_t>(36 * r + 6 * g + b);
    }
};

} // namespace lumaroll
