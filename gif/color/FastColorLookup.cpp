/*
 * Matches colours to a palette of at most 256 entries by the smallest sum of absolute channel
 * differences, and caches each answer in one of 32768 cells keyed by the top five bits of each
 * channel. The constructor seeds the cells of the entries' own colours, and MatchColor fills an
 * empty cell on first use, so every later colour in that cell gets the same entry.
 */
#include "gif/color/FastColorLookup.h"

#include <cstdlib>

namespace lumaroll {

TFastColorLookup::TFastColorLookup(const Palette& palette) {
    const std::size_t n = std::min<std::size_t>(palette.entries.size(), 256);
    entries_.assign(palette.entries.begin(),
                    palette.entries.begin() + static_cast<std::ptrdiff_t>(n));
    colorCount_ = static_cast<int>(n);
    // -1 marks a cell with no answer yet.
    cache_.fill(-1);
    for (std::size_t i = 0; i < n; ++i) {
        const PaletteEntry& e = entries_[i];
        std::int16_t& cell = cache_[static_cast<std::size_t>(keyOf(e.red, e.green, e.blue))];
        // When two entries share a cell, the lower index keeps it.
        if (cell == -1) {
            cell = static_cast<std::int16_t>(i);
        }
    }
}

std::uint8_t TFastColorLookup::MatchColor(int& red, int& green, int& blue) {
    std::int16_t& cell = cache_[static_cast<std::size_t>(keyOf(red, green, blue))];
    if (cell == -1) {
        // Above any sum of differences of 0..255 channels (at most 765), so the first entry always
        // replaces it.
        int best = 196608;
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            const PaletteEntry& e = entries_[i];
            const int d =
                std::abs(red - e.red) + std::abs(green - e.green) + std::abs(blue - e.blue);
            // Strict less-than keeps the lowest index on ties.
            if (d < best) {
                best = d;
                cell = static_cast<std::int16_t>(i);
            }
        }
    }
    const PaletteEntry& e = entries_[static_cast<std::size_t>(cell)];
    red = e.red;
    green = e.green;
    blue = e.blue;
    return static_cast<std::uint8_t>(cell);
}

} // namespace lumaroll
