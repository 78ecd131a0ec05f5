/*
 * Maps each pixel with the error gathered in row 0 of the error rows at the current column,
 * divided by the kernel's divisor, then hands each channel's remaining error to the subclass's
 * kernel. NextRow rotates the rows, so what was spread into row 1 becomes the row being mapped.
 */
#include "gif/color/KernelDitherer.h"

#include <array>

namespace lumaroll {

std::uint8_t TKernelDitherer::MapPixel(int red, int green, int blue) {
    const int x = column_;
    std::array<int, 3> corrected = {red, green, blue};
    for (int c = 0; c < 3; ++c) {
        corrected[c] =
            clampChannel(corrected[c] + (*errors_.at(c, 0, x) + divisor_ / 2) / divisor_);
    }
    std::array<int, 3> chosen = corrected;
    const std::uint8_t index = matchAndAdvance(chosen[0], chosen[1], chosen[2]);
    for (int c = 0; c < 3; ++c) {
        const std::int32_t error = corrected[c] - chosen[c];
        // A channel matched exactly spreads nothing.
        if (error != 0) {
            std::int32_t* rows[4] = {errors_.at(c, 0, x), errors_.at(c, 1, x), nullptr, nullptr};
            // Rows the mapper does not have are passed as null, so a three-row kernel gets null
            // for row 3.
            for (int r = 2; r < 4; ++r) {
                rows[r] = errors_.hasRow(r) ? errors_.at(c, r, x) : nullptr;
            }
            spreadKernel(rows, error, direction_);
        }
    }
    return index;
}

void TKernelDitherer::NextRow() {
    errors_.rotate();
    TDitherEngine::NextRow();
}

} // namespace lumaroll
