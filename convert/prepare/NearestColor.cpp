/*
 * Finds the nearest palette entry by squared RGB distance. find checks a 4096-slot cache of recent
 * colours, then search, which scans only the candidate list of the colour's 32 x 32 x 32 cell.
 * buildCell fills that list lazily on the first query for the cell, appending it to the shared
 * candidates_ array. Candidate indices are stored as bytes, so the palette holds at most 256
 * entries.
 */
#include "convert/prepare/NearestColor.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace lumaroll {

NearestColorSearch::NearestColorSearch(const std::vector<Rgb>& palette)
    : palette_(palette), cellStart_(kCells, 0), cellLength_(kCells, 0) {}

// Returns -1 for an empty palette. The strict < keeps the lower index on equal distances.
int NearestColorSearch::findPlain(const std::vector<Rgb>& palette, int red, int green, int blue) {
    int best = -1;
    int bestDistance = 0;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const int dr = red - palette[i].red, dg = green - palette[i].green,
                  db = blue - palette[i].blue;
        const int d = dr * dr + dg * dg + db * db;
        if (best < 0 || d < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = d;
        }
    }
    return best;
}

namespace {

// The squared distance from a value to the range [low, high] of one channel,
// and to its farther end.
int nearSquare(int v, int low, int high) {
    const int d = v < low ? low - v : (v > high ? v - high : 0);
    return d * d;
}
int farSquare(int v, int low, int high) {
    const int d = std::max(v - low, high - v);
    return d * d;
}

} // namespace

// Cell bits are red, green, blue, five each. Example: cell 33 is red 0, green 1, blue 1, giving
// the box 0...7, 8...15, 8...15.
std::uint32_t NearestColorSearch::buildCell(int cell) {
    constexpr int kSide = 256 >> kCellBits;
    const int r0 = (cell >> (2 * kCellBits)) * kSide;
    const int g0 = ((cell >> kCellBits) & ((1 << kCellBits) - 1)) * kSide;
    const int b0 = (cell & ((1 << kCellBits) - 1)) * kSide;
    const int r1 = r0 + kSide - 1, g1 = g0 + kSide - 1, b1 = b0 + kSide - 1;
    // Some entry is within `cover` of every colour of the cell.
    int cover = INT32_MAX;
    // cover is the least, over all entries, of the squared distance to the box's farthest corner.
    // One entry is at least that close to every colour in the box.
    for (const Rgb& c : palette_) {
        cover = std::min(cover, farSquare(c.red, r0, r1) + farSquare(c.green, g0, g1) +
                                    farSquare(c.blue, b0, b1));
    }
    const auto start = static_cast<std::uint32_t>(candidates_.size());
    for (std::size_t i = 0; i < palette_.size(); ++i) {
        const Rgb& c = palette_[i];
        // An entry whose nearest point of the box is already farther than cover loses to the
        // covering entry everywhere in the box. Using <= keeps ties, so the lowest-index rule
        // still holds.
        if (nearSquare(c.red, r0, r1) + nearSquare(c.green, g0, g1) + nearSquare(c.blue, b0, b1) <=
            cover) {
            candidates_.push_back(static_cast<std::uint8_t>(i));
        }
    }
    // The start is stored +1 so that the zero the constructor filled in means "not built yet".
    cellStart_[static_cast<std::size_t>(cell)] = start + 1;
    cellLength_[static_cast<std::size_t>(cell)] =
        static_cast<std::uint16_t>(candidates_.size() - start);
    return start;
}

int NearestColorSearch::search(int red, int green, int blue) {
    // The top five bits of each channel. Example: (200, 100, 50) gives 25, 12, 6, so the cell is
    // 25 << 10 | 12 << 5 | 6 = 25990.
    const int cell = (red >> (8 - kCellBits)) << (2 * kCellBits) |
                     (green >> (8 - kCellBits)) << kCellBits | (blue >> (8 - kCellBits));
    const std::uint32_t marked = cellStart_[static_cast<std::size_t>(cell)];
    const std::uint32_t start = marked != 0 ? marked - 1 : buildCell(cell);
    const std::uint16_t length = cellLength_[static_cast<std::size_t>(cell)];
    int best = -1;
    int bestDistance = 0;
    // In index order, so the lowest index wins a tie.
    for (std::uint32_t k = start; k < start + length; ++k) {
        const int index = candidates_[k];
        const Rgb& c = palette_[static_cast<std::size_t>(index)];
        const int dr = red - c.red, dg = green - c.green, db = blue - c.blue;
        const int d = dr * dr + dg * dg + db * db;
        if (best < 0 || d < bestDistance) {
            best = index;
            bestDistance = d;
        }
    }
    return best;
}

int NearestColorSearch::find(int red, int green, int blue) {
    // The +1 keeps every real key non-zero, so the zeroed cache never matches, not even for black.
    const std::uint32_t key = (static_cast<std::uint32_t>(red) << 16 | green << 8 | blue) + 1;
    // Multiplicative hash: the 32-bit product wraps, and its top 12 bits select a slot from 0 to
    // 4095. A colour that collides simply replaces the slot's previous answer.
    const std::size_t slot = (key * 2654435761u) >> 20;
    if (cacheKey_[slot] == key) {
        return cacheIndex_[slot];
    }
    const int index = search(red, green, blue);
    cacheKey_[slot] = key;
    cacheIndex_[slot] = static_cast<std::uint8_t>(index);
    return index;
}

} // namespace lumaroll
