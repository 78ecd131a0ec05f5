/*
 * Floyd-Steinberg mapping with one error entry per column and channel, written one column behind
 * the pixel being mapped. Each pixel is corrected by the previous row's sum at its own entry plus
 * the 7/16 carried from the pixel before. The three running sums hold the parts of the row below
 * still waiting for later pixels. NextRow must end each row so that the last column's sum is
 * stored and the cursor restarts.
 */
#include "gif/color/FloydSteinbergDitherer.h"

namespace lumaroll {

TFloydSteinbergDitherer::TFloydSteinbergDitherer(int width, TColorLookup& lookup)
    : TDitherEngine(width, lookup) {
    for (auto& row : rows_) {
        row.assign(static_cast<std::size_t>(width) + 2, 0);
    }
    startRow();
}

void TFloydSteinbergDitherer::startRow() {
    carried_.fill(0);
    below_.fill(0);
    belowPrevious_.fill(0);
    // Entries are columns plus one; the cursor stands one entry before the first pixel in the
    // direction of travel.
    cursor_ = direction_ > 0 ? 0 : width_ + 1;
}

std::uint8_t TFloydSteinbergDitherer::MapPixel(int red, int green, int blue) {
    // This entry still holds the previous row's sum, since writes in this row lag one column
    // behind.
    const auto own = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(cursor_) + direction_);
    std::array<int, 3> corrected = {red, green, blue};
    for (std::size_t c = 0; c < 3; ++c) {
        // Sums are in sixteenths, rounded: a sum of 24 gives (24 + 8) / 16 = 2.
        corrected[c] = clampChannel(corrected[c] + (rows_[c][own] + carried_[c] + 8) / 16);
    }
    std::array<int, 3> chosen = corrected;
    const std::uint8_t index = matchAndAdvance(chosen[0], chosen[1], chosen[2]);
    for (std::size_t c = 0; c < 3; ++c) {
        const std::int32_t d = corrected[c] - chosen[c];
        // The column behind is now complete: 1 from two pixels back, 5 from the pixel before, 3
        // from this one.
        rows_[c][static_cast<std::size_t>(cursor_)] = belowPrevious_[c] + 3 * d;
        belowPrevious_[c] = below_[c] + 5 * d;
        below_[c] = d;
        carried_[c] = 7 * d;
    }
    cursor_ += direction_;
    return index;
}

void TFloydSteinbergDitherer::NextRow() {
    for (std::size_t c = 0; c < 3; ++c) {
        // The last pixel's column gets its 5 and the 1 from the pixel before; no pixel follows to
        // add 3.
        rows_[c][static_cast<std::size_t>(cursor_)] = belowPrevious_[c];
    }
    TDitherEngine::NextRow();
    startRow();
}

} // namespace lumaroll
