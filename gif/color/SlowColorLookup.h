#pragma once

#include "gif/color/ColorLookup.h"
#include "gif/graphics/Palette.h"

#include <vector>

namespace lumaroll {

// Nearest palette entry by the smallest squared distance, lowest index on ties.
class TSlowColorLookup final : public TColorLookup {
public:
    explicit TSlowColorLookup(const Palette& palette);
    std::uint8_t MatchColor(int& red, int& green, int& blue) override;

private:
    std::vector<PaletteEntry> entries_;
};

} // namespace lumaroll
