#pragma once

#include "gif/color/ColorLookup.h"
#include "gif/graphics/Palette.h"

#include <array>
#include <vector>

namespace lumaroll {

// Nearest entry by the sum of absolute differences, lowest index on ties,
// with an inverse-lookup cache of one cell per 15-bit colour: a cell that
// holds an entry's own colour answers that entry, and the first colour asked
// in an empty cell decides the answer for the whole cell.
class TFastColorLookup final : public TColorLookup {
public:
    explicit TFastColorLookup(const Palette& palette);
    std::uint8_t MatchColor(int& red, int& green, int& blue) override;

private:
    static int keyOf(int r, int g, int b) { return (r >> 3) | ((g >> 3) << 5) | ((b >> 3) << 10); }

    std::vector<PaletteEntry> entries_;
    std::array<std::int16_t, 32768> cache_;
};

} // namespace lumaroll
