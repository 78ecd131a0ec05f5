#pragma once

#include "gif/color/DitherEngine.h"

#include <array>
#include <vector>

namespace lumaroll {

// Floyd-Steinberg with one error row per channel and three running sums: a
// pixel's error goes 7/16 to the next pixel, and in the row below 3/16 to the
// column behind, 5/16 to the same column and 1/16 to the column ahead.
class TFloydSteinbergDitherer final : public TDitherEngine {
public:
    TFloydSteinbergDitherer(int width, TColorLookup& lookup);

    std::uint8_t MapPixel(int red, int green, int blue) override;
    void NextRow() override;

private:
    void startRow();

    std::array<std::vector<std::int32_t>, 3> rows_; // width + 2 entries each
    int cursor_ = 0;
    std::array<std::int32_t, 3> carried_{};
    std::array<std::int32_t, 3> below_{};
    std::array<std::int32_t, 3> belowPrevious_{};
};

} // namespace lumaroll
