#pragma once

#include "gif/color/ColorLookup.h"

namespace lumaroll {

// 256 greys by luminance: (77 red + 150 green + 29 blue) shr 8.
class TGrayScaleLookup final : public TColorLookup {
public:
    TGrayScaleLookup() { colorCount_ = 256; }
    std::uint8_t MatchColor(int& red, int& green, int& blue) override {
        const int gray = (77 * red + 150 * green + 29 * blue) >> 8;
        red = green = blue = gray;
        return static_cast<std::uint8_t>(gray);
    }
};

} // namespace lumaroll
