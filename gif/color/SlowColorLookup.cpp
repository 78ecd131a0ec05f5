/*
 * Finds the palette entry nearest to a colour by squared Euclidean distance over at most the first
 * 256 entries, writes that entry's colour back into the caller's channels, and returns its index.
 */
#include "gif/color/SlowColorLookup.h"

namespace lumaroll {

TSlowColorLookup::TSlowColorLookup(const Palette& palette) : entries_(palette.entries) {
    colorCount_ = static_cast<int>(entries_.size());
}

std::uint8_t TSlowColorLookup::MatchColor(int& red, int& green, int& blue) {
    int bestIndex = 0;
    // -1 means no entry has been measured yet, so the first entry is always taken; strict
    // less-than then keeps the lowest index on ties.
    int best = -1;
    for (std::size_t i = 0; i < entries_.size() && i < 256; ++i) {
        const PaletteEntry& e = entries_[i];
        const int dr = red - e.red, dg = green - e.green, db = blue - e.blue;
        const int d = dr * dr + dg * dg + db * db;
        if (best < 0 || d < best) {
            best = d;
            bestIndex = static_cast<int>(i);
        }
    }
    const PaletteEntry& e = entries_[static_cast<std::size_t>(bestIndex)];
    red = e.red;
    green = e.green;
    blue = e.blue;
    return static_cast<std::uint8_t>(bestIndex);
}

} // namespace lumaroll
